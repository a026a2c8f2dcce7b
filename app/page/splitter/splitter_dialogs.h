#pragma once

#include "model/photo_item.h"
#include "widget/dialog_handle.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPainter;
class QPlainTextEdit;

namespace vantrel {

class SplitterModel;

// A local photo drawn from the thumbnail cache: whole on a dark ground
// (fit) or filling its rectangle (crop), with an optional count badge.
class SplitterThumb : public QWidget
{
    Q_OBJECT
public:
    SplitterThumb(const QString &path, bool crop, QWidget *parent = nullptr);
    void setBadge(int count) { _badge = count; update(); }
    // Draws a photo file's thumbnail into the rectangle (nothing while it is decoded).
    static void paintPhoto(QPainter &painter, const QRect &rect, const QString &path, bool crop);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _path;
    bool _crop;
    int _badge = -1;
};

// The group-name dialog of both splitters: "创建分组" (with the count of
// photos that will move) or "编辑分组名称" for a group. The characters
// "& = / \ ? ," are dropped as typed; a blank name is refused with
// "请填写分组名称"; answers the trimmed name. Whether a name is taken is
// for the caller to test.
class GroupEditDialog : public QWidget
{
    Q_OBJECT
public:
    GroupEditDialog(const PhotoGroup *group, std::optional<int> count, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, const PhotoGroup *group, std::optional<int> count,
                             std::function<void(const QString &name)> done);
    QLineEdit *box() const { return _box; }
    void confirm();

private:
    QLineEdit *_box = nullptr;
};

// Into which groups photos go: "将这 N 张照片移动到" with every group of
// the splitter to tick ("全选" first); answers the chosen names in the
// order chosen. "确定" without a choice shows "未选择任何分组".
class PhotosMoveGroupDialog : public QWidget
{
    Q_OBJECT
public:
    PhotosMoveGroupDialog(SplitterModel *model, bool multiple, int count, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, SplitterModel *model, bool multiple, int count,
                             std::function<void(const QStringList &names)> done);
    const QStringList &chosen() const { return _chosen; }
    bool allSelected() const;
    void toggle(const QString &name);
    void toggleAll();
    void confirm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _refresh();
    SplitterModel *_model;
    QStringList _chosen;
    QWidget *_rows = nullptr;
};

// "需要复制多少份：" a whole number from 1 to 100; answers it.
class GroupCopyDialog : public QWidget
{
    Q_OBJECT
public:
    explicit GroupCopyDialog(QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, std::function<void(int count)> done);
    // Whether the box may hold the text ("^[1-9][0-9]?$|^100$" or empty).
    static bool acceptsText(const QString &text);
    QLineEdit *box() const { return _box; }
    void confirm();

private:
    QLineEdit *_box = nullptr;
    std::optional<int> _count;
};

// "输入分组名称（每行一个）：" at most 100 lines and 1000 characters; answers
// the text as typed.
class NamedGroupCopyDialog : public QWidget
{
    Q_OBJECT
public:
    // `apply` makes the copies and answers why it did not (empty: done);
    // the dialog closes only then, and keeps the text otherwise.
    using Apply = std::function<QString(const QString &text)>;
    explicit NamedGroupCopyDialog(Apply apply, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, Apply apply);
    QPlainTextEdit *box() const { return _box; }
    void confirm();

private:
    Apply _apply;
    QPlainTextEdit *_box = nullptr;
};

// The photos of one group, "名称（N）", each with "移出分组" and "删除"; closes
// when the group has become empty.
class GroupPreviewDialog : public QWidget
{
    Q_OBJECT
public:
    GroupPreviewDialog(SplitterModel *model, PhotoGroupPtr group, QSize window, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, SplitterModel *model, const PhotoGroupPtr &group);
    void moveOut(int row);
    void remove(int row);
    QString title() const;

signals:
    void titleChanged(const QString &title);

private:
    void _rebuild();
    void _after(bool emptied);
    SplitterModel *_model;
    PhotoGroupPtr _group;
    QWidget *_grid = nullptr;
    int _columns = 1;
};

} // namespace vantrel
