#pragma once

#include "platform/event_bus.h"
#include "platform/events.h"
#include "platform/registry.h"

#include <QList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
template <typename T> class QSet;

namespace vantrel {

class ComboPhotoGrid;
class FlowLayout;
class ReadFailedView;
class ShowcaseEditorController;
struct MenuFlyoutItem;
struct MarkBlockSetup;

// What tells the package's and the portfolio's editor screens apart: the
// object names' prefix ("combo", "portfolio"), the record's noun in the
// texts ("套系", "作品") and the widening event.
struct ShowcaseEditorKind
{
    QString name;
    QString noun;
    EventName expandEvent;
};

// The full-window editor of one record, pushed on the root navigator: the
// title bar (close, cover, title, the kind's badge, "分享", "保存" while
// edited) over the detail pane, a ring while the record loads. The kind's
// page leases the controller and builds the pane.
class ShowcaseEditorPage : public QWidget
{
    Q_OBJECT
public:
    ~ShowcaseEditorPage() override;

    ShowcaseEditorController *editor() const { return _editor; }
    QPushButton *saveButton() const { return _save; }

    // The title bar's actions: unsaved edits are offered to be saved (with
    // the checks of "保存") before the page closes or the code opens.
    void requestClose();
    void requestSave();
    void requestShare();

protected:
    ShowcaseEditorPage(const ShowcaseEditorKind &kind, QWidget *parent);
    // `coverRadius`: the title bar's cover corners (half the side: round).
    void _build(ShowcaseEditorController *editor, const QString &badge, qreal coverRadius, QWidget *pane);
    // The pane's views go before the controller they watch.
    void _dropBody();
    virtual void _openCode() = 0;

private:
    void _sync();
    void _closePage();

    ShowcaseEditorKind _kind;
    qreal _coverRadius = 0;
    ShowcaseEditorController *_editor = nullptr;
    QLabel *_cover = nullptr;
    QLabel *_title = nullptr;
    QPushButton *_save = nullptr;
    QStackedWidget *_body = nullptr;
    ReadFailedView *_failed = nullptr; // in _body
};

class ShowcasePhoneView;
class ShowcaseSettingsView;

// The editor's body: the preview beside the form. Narrow, the preview is
// 350 wide; widened (the kind's event), the preview takes the room and the
// form `settingsWidth`.
class ShowcaseDetailPane : public QWidget
{
    Q_OBJECT
public:
    ~ShowcaseDetailPane() override;
    bool isExpanded() const { return _expanded; }

protected:
    ShowcaseDetailPane(const ShowcaseEditorKind &kind, ShowcasePhoneView *phone, ShowcaseSettingsView *settings,
                       int settingsWidth, QWidget *parent);
    ShowcasePhoneView *_phoneView() const { return _phone; }
    ShowcaseSettingsView *_settingsView() const { return _settings; }

private:
    void _layout();

    int _settingsWidth;
    bool _expanded = false;
    EventBus::ListenerId _listener = 0;
    ShowcasePhoneView *_phone;
    ShowcaseSettingsView *_settings;
};

// The phone-like column: "封面" (folded by "收起"/"展开"; the kind fills
// `_coverBox`), the photos' heading with the sort button and the stored
// count, and the grid of the add tile and the photos: clicks select
// (Control/Command toggles, Shift extends from the highest selected), the
// same photo again within 300 ms opens the viewer, drags reorder, drops
// and the add menu open the upload dialog.
class ShowcasePhoneView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int narrowWidth = 350;
    static constexpr int coverWidth = 290;
    static constexpr int doubleClickMs = 300;

    ~ShowcasePhoneView() override;

    void setExpanded(bool expanded);
    ComboPhotoGrid *grid() const { return _grid; }
    QLabel *countLabel() const { return _count; }
    ShowcaseEditorController *editor() const { return _find(); }
    // The grid's column count for this window width.
    static int columnsFor(bool expanded, int windowWidth);

    // A click on the photo at `index` with the keys held; `nowMs` is the
    // click's time. True when it opened the viewer.
    bool clickPhoto(int index, Qt::KeyboardModifiers modifiers, qint64 nowMs);
    // The files a drop brings: a folder's own images (not its subfolders'),
    // and the image files themselves, in the order dropped.
    static QStringList droppedImages(const QStringList &paths);
    // Leaves out files named like a held photo ("已为你过滤掉N张重复照片"),
    // opens the kind's upload dialog for the rest.
    void showUploadingDialog(const QStringList &files);
    void openAddMenu(const QPoint &globalPos);
    // "预览", "置顶", the kind's items, "删除".
    void openPhotoMenu(int index, const QPoint &globalPos);
    // The viewer on the photo at `index`.
    virtual void openViewer(int index) = 0;

    static QStringList withoutDuplicates(QWidget *view, const QStringList &files, const QSet<QString> &names);
    // "选择文件夹" (scanned for JPEG and PNG files) and "选择照片".
    static void openAddMenu(QWidget *view, const QPoint &globalPos, const QString &filterName,
                            std::function<void(const QStringList &files)> chosen);
    static void openMenuAt(QWidget *view, const QPoint &globalPos, const QList<MenuFlyoutItem> &items);

protected:
    struct Look
    {
        QString photoHeading;  // "详情图", "照片"
        QString countText;     // with %1 for the stored count
        QString sortText;      // the sort button's text
        QString addFilterName; // the file dialog's filter name
        QString addGlyph;      // the add tile's figure and text
        QString addText;
    };
    // `find` gives the controller (none once the editor has gone).
    ShowcasePhoneView(const ShowcaseEditorKind &kind, const Look &look,
                      std::function<ShowcaseEditorController *()> find, QWidget *parent);
    virtual void _openUploadDialog(const QStringList &files) = 0;
    virtual void _syncCover() = 0;
    virtual void _addMenuItems(int index, QList<MenuFlyoutItem> &items);
    void _sync();
    void _confirmDelete();

    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QWidget *_coverBox = nullptr;
    QVBoxLayout *_coverColumn = nullptr;

private:
    // The photos' heading: its title, the sort button and the count.
    void _addPhotoHead(QVBoxLayout *column, const QString &name, const Look &look);
    std::function<ShowcaseEditorController *()> _find;
    Look _look;
    bool _expanded = false;
    QLabel *_coverToggle = nullptr;
    QLabel *_count = nullptr;
    ComboPhotoGrid *_grid = nullptr;
};

// The form's frame: a scrolling column with the tab at its left edge that
// widens or narrows the preview; the category menu (it stays open while
// toggling) and the tag boxes of the ticked categories.
class ShowcaseSettingsView : public QWidget
{
    Q_OBJECT
public:
    ~ShowcaseSettingsView() override;

    void setExpanded(bool expanded);
    ShowcaseEditorController *editor() const { return _find(); }
    // The category menu below its button.
    QWidget *openCategoryMenu();
    // "自定义水印" with a chosen file (the file dialog's part is done).
    virtual void useWatermarkFile(const QString &file) = 0;

protected:
    ShowcaseSettingsView(const ShowcaseEditorKind &kind, std::function<ShowcaseEditorController *()> find,
                         QWidget *parent);
    // The editor of the kind registered for the record `id`.
    template <class Editor> static std::function<ShowcaseEditorController *()> _editorOf(qint64 id)
    {
        return [id]() -> ShowcaseEditorController * {
            return Registry::shared().find<Editor>(Registry::tagFor(QString::number(id)));
        };
    }
    // Builds the form once the editor has read it, again whenever a read
    // replaces its values, and brings the categories, the tags and
    // `_editorChanged` up to date on every change.
    void _followEditor();
    virtual void _build() = 0;
    virtual void _editorChanged() = 0;
    // The form's column of cards, shown in the scroll area.
    QWidget *_formOf(const QString &name, int bottomMargin, std::initializer_list<QWidget *> cards);
    // The mark's block, whose "自定义水印" opens the file dialog for
    // `useWatermarkFile`.
    QWidget *_makeMarkBlock(MarkBlockSetup setup);
    void resizeEvent(QResizeEvent *event) override;
    // The category button ("选择" + the noun + "分类" while none is ticked).
    QPushButton *_makeCatButton();
    // The tags' flow box and its row (hidden while there are no tags).
    void _setTagRow(QWidget *row, FlowLayout *tags);
    void _syncCats();
    void _syncTags();
    // The custom mark's file: refused from 200K, else uploaded.
    bool _markFileFits(const QString &file);
    // Shows a form built anew where the old one was scrolled to, so a switch
    // at its foot that rebuilds it stays in sight.
    void _showForm(QWidget *form);

    ShowcaseEditorKind _kind;
    QScrollArea *_scroll = nullptr;
    QPushButton *_catButton = nullptr;
    QWidget *_tagRow = nullptr;
    FlowLayout *_tags = nullptr;
    QList<QCheckBox *> _tagBoxes;
    QPushButton *_tab = nullptr;

private:
    std::function<ShowcaseEditorController *()> _find;
    bool _expanded = false;
};

} // namespace vantrel
