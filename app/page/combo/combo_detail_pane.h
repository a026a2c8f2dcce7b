#pragma once

#include "page/combo/showcase_editor_views.h"

namespace vantrel {

class ComboPhoneView;
class ComboSettingsView;

// The editor's body: the phone preview beside the settings form. Narrow,
// the preview keeps its own width; widened ("comboExpandChanged"), the
// preview takes the room and the form is 630 pixels wide.
class ComboDetailPane : public ShowcaseDetailPane
{
    Q_OBJECT
public:
    explicit ComboDetailPane(qint64 comboId, QWidget *parent = nullptr);

    ComboPhoneView *phone() const;
    ComboSettingsView *settings() const;
};

} // namespace vantrel
