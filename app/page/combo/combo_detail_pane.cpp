/*
 * Pairs a phone preview and a settings form for one combo inside the shared showcase pane, and
 * hands both back under their own types.
 */
#include "page/combo/combo_detail_pane.h"

#include "page/combo/combo_phone_view.h"
#include "page/combo/combo_settings_view.h"

namespace vantrel {

ComboDetailPane::ComboDetailPane(qint64 comboId, QWidget *parent)
    : ShowcaseDetailPane({QStringLiteral("combo"), QStringLiteral("套系"), Events::comboExpandChanged},
                         new ComboPhoneView(comboId), new ComboSettingsView(comboId), 630, parent)
{
}

ComboPhoneView *ComboDetailPane::phone() const
{
    // The cast is unchecked: it holds only while the constructor passes a ComboPhoneView.
    return static_cast<ComboPhoneView *>(_phoneView());
}

ComboSettingsView *ComboDetailPane::settings() const
{
    return static_cast<ComboSettingsView *>(_settingsView());
}

} // namespace vantrel
