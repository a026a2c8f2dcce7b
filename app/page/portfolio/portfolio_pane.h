#pragma once

#include "page/combo/combo_pane.h"

namespace vantrel {

// The home page's "作品管理" pane: the package pane's design over the
// studio's portfolios.
class PortfolioPane : public ShowcasePane
{
    Q_OBJECT
public:
    explicit PortfolioPane(QWidget *parent = nullptr);
    ~PortfolioPane() override;

    PortfolioController *controller() const { return _portfolios; }
    void toCreatePort() { toCreate(); }

protected:
    // "创建作品": a title and a description, then the new portfolio's editor
    // as it came back.
    void _askAndCreate() override;
    void _fillGrid() override;
    void _open(int index) override;

private:
    Lease<PortfolioController> _lease;
    PortfolioController *_portfolios = nullptr;
};

} // namespace vantrel
