/*
 * Ties one portfolio's editor together: open() pushes a route carrying the portfolio, and the page
 * built from it leases a controller shared by tag, then hands controller and pane to the base
 * class. The pane receives just the id, not the controller. Teardown runs in reverse, views first
 * and lease last.
 */
#include "page/portfolio/portfolio_page.h"

#include "controller/portfolio/portfolio_detail_controller.h"
#include "page/combo/showcase_code_dialog.h"
#include "platform/router.h"

namespace vantrel {

PortfolioPage::PortfolioPage(const Portfolio &portfolio, QWidget *parent)
    : ShowcaseEditorPage({QStringLiteral("portfolio"), QStringLiteral("作品"), Events::portfolioExpandChanged}, parent)
{
    // The tag comes from the id alone, so id 42 gives "id-42" whatever the other fields hold.
    _controller =
        Registry::shared().findOrLease(_lease, Registry::tagFor(QString::number(portfolio.id)), portfolio);
    _pane = new PortfolioDetailPane(portfolio.id);
    _build(_controller, QStringLiteral("\u25A3 作品"), 4, _pane);
}

// Left to QWidget's destructor, child widgets would be deleted only after this class's members,
// the lease included.
PortfolioPage::~PortfolioPage()
{
    // The pane's views go before the controller they watch; an upload
    // dialog's controller goes with its dialog's lease.
    _dropBody();
    _lease.release();
}

QString PortfolioPage::routeName()
{
    return QStringLiteral("portfolioDetail");
}

QString PortfolioPage::portfolioArgument()
{
    return QStringLiteral("portfolio");
}

// Returns false without pushing when there is no shared router.
bool PortfolioPage::open(const Portfolio &portfolio)
{
    Router *router = Router::shared();
    return router && router->push(routeName(), {{portfolioArgument(), QVariant::fromValue(portfolio)}});
}

void PortfolioPage::_openCode()
{
    ShowcaseCodeDialog::openPortfolio(this, _controller->portfolio());
}

// --- pane ----------------------------------------------------------------------

PortfolioDetailPane::PortfolioDetailPane(qint64 portfolioId, QWidget *parent)
    : ShowcaseDetailPane({QStringLiteral("portfolio"), QStringLiteral("作品"), Events::portfolioExpandChanged},
                         new PortfolioPhoneView(portfolioId), new PortfolioSettingsView(portfolioId), 620, parent)
{
}

// The unchecked cast holds because the constructor passes a PortfolioPhoneView to the base; change
// both together.
PortfolioPhoneView *PortfolioDetailPane::phone() const
{
    return static_cast<PortfolioPhoneView *>(_phoneView());
}

PortfolioSettingsView *PortfolioDetailPane::settings() const
{
    return static_cast<PortfolioSettingsView *>(_settingsView());
}

} // namespace vantrel
