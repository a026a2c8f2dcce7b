#pragma once

#include "page/combo/showcase_editor_views.h"
#include "model/portfolio.h"
#include "platform/registry.h"

class QLabel;
class QPushButton;

namespace vantrel {

class PortfolioDetailController;
class PortfolioDetailPane;
class PortfolioPhoneView;
class PortfolioSettingsView;

// The full-window editor of one portfolio, pushed on the root navigator:
// the title bar (close, cover, title, "作品", "分享", "保存" while edited)
// over the detail pane. The page leases the PortfolioDetailController under
// "id-" + id for as long as it is open.
class PortfolioPage : public ShowcaseEditorPage
{
    Q_OBJECT
public:
    explicit PortfolioPage(const Portfolio &portfolio, QWidget *parent = nullptr);
    ~PortfolioPage() override;

    static bool open(const Portfolio &portfolio);
    static QString routeName();
    static QString portfolioArgument();

    PortfolioDetailController *controller() const { return _controller; }
    PortfolioDetailPane *pane() const { return _pane; }

private:
    void _openCode() override;

    Lease<PortfolioDetailController> _lease;
    PortfolioDetailController *_controller = nullptr;
    PortfolioDetailPane *_pane = nullptr;
};

// The preview beside the form: narrow, the preview is 350 wide; widened
// ("portfolioExpandChanged"), the preview takes the room and the form 620.
class PortfolioDetailPane : public ShowcaseDetailPane
{
    Q_OBJECT
public:
    explicit PortfolioDetailPane(qint64 portfolioId, QWidget *parent = nullptr);

    PortfolioPhoneView *phone() const;
    PortfolioSettingsView *settings() const;
};

// The phone-like column: "封面" (folded by "收起"/"展开"; the cover changes
// only through a photo's "设为封面"), "照片" with the sort button and the
// stored count, and the grid of the add tile and the photos.
class PortfolioPhoneView : public ShowcasePhoneView
{
    Q_OBJECT
public:
    explicit PortfolioPhoneView(qint64 portfolioId, QWidget *parent = nullptr);
    ~PortfolioPhoneView() override;

    PortfolioDetailController *controller() const;
    void openViewer(int index) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _openUploadDialog(const QStringList &files) override;
    void _syncCover() override;
    void _addMenuItems(int index, QList<MenuFlyoutItem> &items) override;

    qint64 _portfolioId;
    QLabel *_cover = nullptr;
    QLabel *_coverHint = nullptr;
};

// The form: "基本信息" (name, description, categories, tags) and "设置"
// (public, mark, long-press saving, layout), with the edge tab that widens
// or narrows the preview. The boxes keep what is typed; a reload that
// replaces the values (nothing unsaved) rebuilds them.
class PortfolioSettingsView : public ShowcaseSettingsView
{
    Q_OBJECT
public:
    explicit PortfolioSettingsView(qint64 portfolioId, QWidget *parent = nullptr);
    ~PortfolioSettingsView() override;

    PortfolioDetailController *controller() const;
    void useWatermarkFile(const QString &file) override;

    // Removes & = / \ ? from a box's text.
    static QString filtered(QString text);

private:
    void _build() override;
    void _editorChanged() override { _syncMark(); }
    void _syncMark();
    QWidget *_basicCard();
    QWidget *_settingCard();

    QWidget *_form = nullptr;
    QWidget *_markBlock = nullptr;
    QWidget *_markPreview = nullptr;
    QWidget *_downNote = nullptr;
};

} // namespace vantrel
