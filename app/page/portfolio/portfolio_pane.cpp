/*
 * Shows the portfolios of one shared controller in the home grid and opens a portfolio's page,
 * either from a grid index or from a record that was just created. The constructor takes the
 * controller before `_start` runs, and the other methods then use `_portfolios` without a null
 * check.
 */
#include "page/portfolio/portfolio_pane.h"

#include "page/combo/combo_dialogs.h"
#include "page/combo/combo_grid.h"
#include "page/portfolio/portfolio_page.h"

namespace vantrel {

PortfolioPane::PortfolioPane(QWidget *parent)
    : ShowcasePane(ShowcaseListController::Kind::portfolio, QStringLiteral("portfolio"), parent)
{
    _portfolios = Registry::shared().findOrLease<PortfolioController>(_lease, QString());
    _start(_portfolios);
}

PortfolioPane::~PortfolioPane() = default;

void PortfolioPane::_askAndCreate()
{
    QPointer<PortfolioPane> self = this;
    ComboDialogs::openPortfolioText(
        this, QStringLiteral("创建作品"), {}, {}, true,
        [self](const QString &title, const QString &desc, ComboDialogs::Settled settled) {
            // The answer can come after the pane is gone; the dialog is then told that nothing was
            // carried out instead of being left waiting.
            if (!self) {
                settled(false);
                return;
            }
            self->_portfolios->createPortfolio(title, desc,
                                               [self, settled](WriteEnding ending, std::optional<Portfolio> created) {
                                                   settled(carriedOut(ending));
                                                   // The dialog is settled first, whether or not the
                                                   // pane still exists; the new page needs both the
                                                   // pane and a returned record.
                                                   if (self && created)
                                                       PortfolioPage::open(*created);
                                               });
        });
}

void PortfolioPane::_fillGrid()
{
    grid()->listModel()->setRecords(_portfolios->portfolioList(), [this](qint64 id) { return _portfolios->isRemoving(id); });
}

void PortfolioPane::_open(int index)
{
    if (index >= 0 && index < _portfolios->portfolioList().size())
        PortfolioPage::open(_portfolios->portfolioList()[index]);
}

} // namespace vantrel
