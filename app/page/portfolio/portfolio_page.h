#pragma once

#include "main/event_bus.h"
#include "model/portfolio.h"
#include "platform/registry.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace vantrel {

class ComboPhotoGrid;
class PortfolioDetailController;
class PortfolioDetailPane;
class PortfolioPhoneView;
class PortfolioSettingsView;
class PhotoPortUploadController;

// The full-window editor of one portfolio, pushed on the root navigator:
// the title bar (close, cover, title, "作品", "分享", "保存" while edited)
// over the detail pane. The page leases the PortfolioDetailController under
// "id-" + id for as long as it is open.
class PortfolioPage : public QWidget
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
    QPushButton *saveButton() const { return _save; }

    void requestClose();
    void requestSave();
    void requestShare();

private:
    void _sync();
    void _closePage();

    Lease<PortfolioDetailController> _lease;
    PortfolioDetailController *_controller = nullptr;
    QLabel *_cover = nullptr;
    QLabel *_title = nullptr;
    QPushButton *_save = nullptr;
    QStackedWidget *_body = nullptr;
    PortfolioDetailPane *_pane = nullptr;
};

// The preview beside the form: narrow, the preview is 350 wide; widened
// ("portfolioExpandChanged"), the preview takes the room and the form 620.
class PortfolioDetailPane : public QWidget
{
    Q_OBJECT
public:
    explicit PortfolioDetailPane(qint64 portfolioId, QWidget *parent = nullptr);
    ~PortfolioDetailPane() override;

    bool isExpanded() const { return _expanded; }
    PortfolioPhoneView *phone() const { return _phone; }
    PortfolioSettingsView *settings() const { return _settings; }

private:
    void _layout();

    bool _expanded = false;
    EventBus::ListenerId _listener = 0;
    PortfolioPhoneView *_phone = nullptr;
    PortfolioSettingsView *_settings = nullptr;
};

// The phone-like column: "封面" (folded by "收起"/"展开"; the cover changes
// only through a photo's "设为封面"), "照片" with the sort button and the
// stored count, and the grid of the add tile and the photos.
class PortfolioPhoneView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int narrowWidth = 350;
    static constexpr int coverWidth = 290;
    static constexpr int doubleClickMs = 300;

    explicit PortfolioPhoneView(qint64 portfolioId, QWidget *parent = nullptr);
    ~PortfolioPhoneView() override;

    void setExpanded(bool expanded);
    PortfolioDetailController *controller() const;
    ComboPhotoGrid *grid() const { return _grid; }
    QLabel *countLabel() const { return _count; }

    // A click on the photo at `index` with the keys held at `nowMs`; true
    // when it was a double click (the viewer opened).
    bool clickPhoto(int index, Qt::KeyboardModifiers modifiers, qint64 nowMs);
    // Leaves out files named like a held photo, opens the upload dialog.
    void showUploadingDialog(const QStringList &files);
    void openPhotoMenu(int index, const QPoint &globalPos);
    void openViewer(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _sync();
    void _syncCover();
    void _confirmDelete();

    qint64 _portfolioId;
    bool _expanded = false;
    QLabel *_coverToggle = nullptr;
    QWidget *_coverBox = nullptr;
    QLabel *_cover = nullptr;
    QLabel *_coverHint = nullptr;
    QLabel *_count = nullptr;
    ComboPhotoGrid *_grid = nullptr;
};

// The form: "基本信息" (name, description, categories, tags) and "设置"
// (public, mark, long-press saving, layout), with the edge tab that widens
// or narrows the preview. The boxes keep what is typed; a reload that
// replaces the values (nothing unsaved) rebuilds them.
class PortfolioSettingsView : public QWidget
{
    Q_OBJECT
public:
    explicit PortfolioSettingsView(qint64 portfolioId, QWidget *parent = nullptr);
    ~PortfolioSettingsView() override;

    void setExpanded(bool expanded);
    PortfolioDetailController *controller() const;
    // "自定义水印" with a chosen file (the file dialog's part is done).
    void useWatermarkFile(const QString &file);
    // The category menu below its button (stays open while toggling).
    QWidget *openCategoryMenu();

    // Removes & = / \ ? from a box's text.
    static QString filtered(QString text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _build();
    void _syncCats();
    void _syncTags();
    void _syncMark();
    QWidget *_basicCard();
    QWidget *_settingCard();

    qint64 _portfolioId;
    bool _expanded = false;
    QWidget *_scrollHost = nullptr;
    QWidget *_form = nullptr;
    QPushButton *_tab = nullptr;
    QPushButton *_catButton = nullptr;
    QWidget *_tagRow = nullptr;
    QWidget *_tagBox = nullptr;
    QWidget *_markBlock = nullptr;
    QWidget *_markPreview = nullptr;
    QWidget *_downNote = nullptr;
};

} // namespace vantrel
