#pragma once

#include "model/combo.h"
#include "platform/registry.h"

#include "page/combo/showcase_editor_views.h"

namespace vantrel {

class ComboDetailController;

// The full-window editor of one package, pushed on the root navigator: the
// title bar (close, cover, title, "分享", "保存" while edited) over the
// detail pane. The page leases the package's ComboDetailController under
// "id-" + id for as long as it is open.
class ComboPage : public ShowcaseEditorPage
{
    Q_OBJECT
public:
    explicit ComboPage(const Combo &combo, QWidget *parent = nullptr);
    ~ComboPage() override;

    static bool open(const Combo &combo);
    static QString routeName();
    static QString comboArgument();

    ComboDetailController *controller() const { return _controller; }

private:
    void _openCode() override;

    Lease<ComboDetailController> _lease;
    ComboDetailController *_controller = nullptr;
};

} // namespace vantrel
