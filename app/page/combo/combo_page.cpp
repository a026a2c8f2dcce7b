/*
 * Leases the controller that edits one combo, builds the editor page around it, and offers a
 * static way to push that page with the combo as its route argument.
 */
#include "page/combo/combo_page.h"

#include "controller/combo/combo_detail_controller.h"
#include "page/combo/combo_detail_pane.h"
#include "page/combo/showcase_code_dialog.h"
#include "platform/router.h"

namespace vantrel {

ComboPage::ComboPage(const Combo &combo, QWidget *parent)
    : ShowcaseEditorPage({QStringLiteral("combo"), QStringLiteral("套系"), Events::comboExpandChanged}, parent)
{
    _controller = Registry::shared().findOrLease(_lease, Registry::tagFor(QString::number(combo.id)), combo);
    _build(_controller, QStringLiteral("套系"), 12.5, new ComboDetailPane(combo.id));
}

ComboPage::~ComboPage()
{
    // The pane's views go before the controller they watch.
    _dropBody();
    // _controller is a plain pointer to what this lease holds, so nothing may use it from here on.
    _lease.release();
}

QString ComboPage::routeName()
{
    return QStringLiteral("comboDetail");
}

QString ComboPage::comboArgument()
{
    return QStringLiteral("combo");
}

bool ComboPage::open(const Combo &combo)
{
    // Without a router nothing is pushed and the result is false.
    Router *router = Router::shared();
    return router && router->push(routeName(), {{comboArgument(), QVariant::fromValue(combo)}});
}

void ComboPage::_openCode()
{
    ShowcaseCodeDialog::openCombo(this, _controller->combo());
}

} // namespace vantrel
