#pragma once

#include "controller/customer/customer_dict_controller.h"
#include "platform/registry.h"
#include "widget/dialog_handle.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vantrel {

class DictDragItem;
class FlowLayout;

// Long-press dragging among the chips or rows of one dictionary list: a
// light copy follows the pointer, the item under it is marked, and a drop
// on another item runs the controller's drop handling with its info bar.
class DictDragHost : public QObject
{
public:
    DictDragHost(QWidget *surface, CustomerDataDicManageController *controller);
    void add(DictDragItem *item);
    void clear();
    // The drop handling of a drop of one entry on another.
    void dropOn(qint64 draggedId, qint64 targetId);

private:
    DictDragItem *_itemAt(const QPoint &globalPos) const;
    void _moved(DictDragItem *dragged, const QPoint &globalPos);
    void _dropped(DictDragItem *dragged, const QPoint &globalPos);

    QWidget *_surface;
    QPointer<CustomerDataDicManageController> _controller;
    QList<QPointer<DictDragItem>> _items;
    QLabel *_ghost = nullptr;
};

// "客户渠道管理" and its kin (types 1, 2, 3 and 6): the entries as chips;
// own entries are renamed by a double click, deleted by their cross and
// moved by a long press; "+添加…" adds one.
class CustomerDataDicEditManageDialog : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerDataDicEditManageDialog(qint64 type, QWidget *parent = nullptr);
    ~CustomerDataDicEditManageDialog() override;
    static DialogHandle open(QWidget *context, qint64 type);

    CustomerDataDicManageController *controller() const { return _lease.get(); }
    DictDragHost *dragHost() const { return _drag; }
    void openCreate();
    void openRename(const CustomerDataDic &entry);
    void confirmDelete(const CustomerDataDic &entry);
    // A click on a system entry.
    void refuseSystem();

private:
    void _rebuild();

    qint64 _type;
    Lease<CustomerDataDicManageController> _lease;
    FlowLayout *_chips = nullptr;
    QWidget *_chipHost = nullptr;
    DictDragHost *_drag = nullptr;
    QHash<qint64, DictDragItem *> _chipById;
    QList<DictDragItem *> _unkeyedChips;
};

// "添加…" / "编辑…": one name, created or renamed through the controller
// registered under the tag.
class CustomerDataDicEditDialog : public QWidget
{
    Q_OBJECT
public:
    CustomerDataDicEditDialog(std::optional<qint64> id, qint64 type, QString tag, std::optional<QString> oldName,
                              QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, std::optional<qint64> id, qint64 type, const QString &tag,
                             std::optional<QString> oldName = std::nullopt);
    static QString titleFor(std::optional<qint64> id, qint64 type);

    QLineEdit *nameBox() const { return _box; }
    QPushButton *saveButton() const { return _ok; }
    QString errorText() const;
    // "保存": the check, then the rename's confirmation or the create.
    void save();

private:
    CustomerDataDicManageController *_controller() const;
    void _send();
    void _validate();

    std::optional<qint64> _id;
    qint64 _type;
    QString _tag;
    std::optional<QString> _oldName;
    QLineEdit *_box = nullptr;
    QLabel *_error = nullptr;
    QPushButton *_ok = nullptr;
};

// "客户字段": the register's system fields, then the studio's chosen custom
// fields, which are reordered by a long press and removed by "移除".
class CustomerFieldsPane : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerFieldsPane(QWidget *parent = nullptr);
    ~CustomerFieldsPane() override;
    static DialogHandle open(QWidget *context);
    // The register table's column titles without "操作".
    static QStringList systemFields();

    CustomerDataDicManageController *controller() const { return _lease.get(); }
    DictDragHost *dragHost() const { return _drag; }
    void confirmRemove(const CustomerDataDic &field);
    void openChoice();

private:
    void _rebuild();
    DictDragItem *_newFieldRow(const CustomerDataDic &field);

    Lease<CustomerDataDicManageController> _lease;
    QVBoxLayout *_rows = nullptr;
    QWidget *_rowHost = nullptr;
    DictDragHost *_drag = nullptr;
    QList<DictDragItem *> _fieldRows;
};

// "请选择需要的字段": the custom fields not in use as chips to pick; a
// double click renames one.
class CustomerDataDicChoiceExtFieldsDialog : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerDataDicChoiceExtFieldsDialog(QWidget *parent = nullptr);
    ~CustomerDataDicChoiceExtFieldsDialog() override;
    static DialogHandle open(QWidget *context);

    CustomerDataDicManageController *controller() const { return _lease.get(); }
    // "确定".
    void confirm();

private:
    void _rebuild();

    Lease<CustomerDataDicManageController> _lease;
    QVBoxLayout *_layout = nullptr;
    QWidget *_content = nullptr;
    // The chips shown and the fields they show, in order.
    QList<DictDragItem *> _chips;
    QList<qint64> _chipIds;
    QPushButton *_ok = nullptr;
};

} // namespace vantrel
