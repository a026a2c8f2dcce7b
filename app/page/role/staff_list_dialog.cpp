/*
 * Shows staff members in a table with a count above it, and leads from there to adding, editing
 * and deleting them. A read started by loadStaffList stores how it ended, fills the model on
 * success and then lets _show choose between the empty text, the table and the failed view.
 * Painting and mouse handling share linkRects, so the two links of a row are hit where they are
 * drawn; a hit travels as a row number to the dialog, which looks the member up in the model.
 * Editing and adding close the list first, while deleting keeps it open and reads the members
 * again afterwards.
 */
#include "page/role/staff_list_dialog.h"

#include "controller/role/staff_writes.h"

#include "page/role/staff_dialogs.h"
#include "page/role/team_widgets.h"
#include "service/staff_service.h"
#include "utils/common_util.h"
#include "utils/date_format_util.h"
#include "widget/done_bar.h"
#include "widget/common_dialog.h"
#include "widget/message_dialog.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The order is a contract: the delegate pairs these texts with linkRects by index, and
// mouseReleaseEvent takes rectangle 0 as edit and rectangle 1 as delete. Swapping the texts alone
// would swap what a click does.
const QStringList &staffListLinks()
{
    static const QStringList links = {QStringLiteral("修改成员"), QStringLiteral("删除成员")};
    return links;
}

// Paints the actions cell as two accent links.
class StaffActionsDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The model gives no display text for the actions column, so its cell is drawn here by hand;
    // the other columns go through the standard delegate.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() != StaffTableModel::actions) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The view hands the same painter to one cell after another, so the font and pen set here
        // must be undone before returning.
        painter->save();
        painter->setFont(option.font);
        painter->setPen(Theme::accent());
        const QList<QRect> rects = StaffTableView::linkRects(option.rect, option.fontMetrics);
        for (qsizetype i = 0; i < rects.size(); ++i)
            painter->drawText(rects[i], Qt::AlignLeft | Qt::AlignVCenter, staffListLinks()[i]);
        painter->restore();
    }
};

} // namespace

// The reset pair makes attached views drop what they know of the old rows and ask again for the
// row count and data. The list has to be swapped between the two calls, or a view could use
// indexes for rows that are gone.
void StaffTableModel::setMembers(QList<Staff> members)
{
    beginResetModel();
    _members = std::move(members);
    endResetModel();
}

// A valid parent would ask for the children of a cell. A flat table has none, hence 0 here and in
// columnCount.
int StaffTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_members.size());
}

int StaffTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

// An invalid index, or a row past the current members, gives an empty value instead of reaching
// into the list.
QVariant StaffTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _members.size())
        return {};
    const Staff &member = _members[index.row()];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case name:
            return member.nickname;
        case mobile:
            return CommonUtil::formatStarMobile(member.mobileNum);
        case roles:
            return member.roles;
        // The pieces are put together in sequence, as year-month-day hour:minute. Note that "mm"
        // stands in the month's place and "nn" in the minutes' place, unlike the patterns of
        // QDateTime.
        case createTime:
            return DateFormatUtil::formatSimple(member.createTime,
                                                {QStringLiteral("yyyy"), QStringLiteral("-"), QStringLiteral("mm"),
                                                 QStringLiteral("-"), QStringLiteral("dd"), QStringLiteral(" "),
                                                 QStringLiteral("HH"), QStringLiteral(":"), QStringLiteral("nn")});
        default:
            return {};
        }
    }
    // These two columns may be cut off with an ellipsis, since word wrap is off and the text is
    // elided on the right. The tooltip repeats the display text, so both stay the same when the
    // formatting above changes.
    if (role == Qt::ToolTipRole && (index.column() == name || index.column() == roles))
        return data(index, Qt::DisplayRole);
    return {};
}

QVariant StaffTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Indexed by section, so the order must follow the Column enum, and a new column needs a title
    // here before columnCount_ grows.
    static const char *const titles[] = {"姓名", "手机号", "角色", "新增时间", "操作"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount_)
        return {};
    return QString::fromUtf8(titles[section]);
}

StaffTableView::StaffTableView(QWidget *parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("staffTable"));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    // Without tracking, move events arrive only while a button is held down, and mouseMoveEvent
    // could not change the cursor on a plain hover.
    setMouseTracking(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(44);
    horizontalHeader()->setFixedHeight(40);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    // setItemDelegate does not take ownership; the view as parent is what deletes the delegate.
    setItemDelegate(new StaffActionsDelegate(this));
    setStyleSheet(QStringLiteral("QTableView { background: transparent; border: none; }"
                                 "QTableView::item { border-bottom: 1px solid %1; padding-right: 10px; }"
                                 "QHeaderView::section { background: %2; color: %3; border: none;"
                                 " border-bottom: 1px solid %1; padding-left: 4px; }")
                      .arg(Theme::divider().name(QColor::HexArgb), Theme::surfaceRaised().name(QColor::HexArgb),
                           Theme::secondaryText().name(QColor::HexArgb)));
}

// Lays the links out from left to right, starting 4 pixels in, like the header's left padding,
// with 10 pixels between them. With a cell at left 600 and texts 52 wide, they start at 604 and
// 604 + 52 + 10 = 666. Each rectangle has the cell's full height, so a click above or below the
// text still hits, while the gap belongs to neither link.
QList<QRect> StaffTableView::linkRects(const QRect &cell, const QFontMetrics &metrics)
{
    QList<QRect> rects;
    int x = cell.left() + 4;
    for (const QString &text : staffListLinks()) {
        const int width = metrics.horizontalAdvance(text);
        rects.append(QRect(x, cell.top(), width, cell.height()));
        x += width + 10;
    }
    return rects;
}

// Positions and visualRect are both in viewport coordinates, so they can be compared directly,
// also when the table is scrolled. Other columns, other buttons and the space beside the links
// report nothing.
void StaffTableView::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || index.column() != StaffTableModel::actions || event->button() != Qt::LeftButton)
        return;
    const QList<QRect> rects = linkRects(visualRect(index), fontMetrics());
    const QPoint at = event->position().toPoint();
    // The signal is the last thing done here, because the slot connected to editRequested closes
    // the dialog that holds this table.
    if (rects[0].contains(at))
        emit editRequested(index.row());
    else if (rects[1].contains(at))
        emit deleteRequested(index.row());
}

void StaffTableView::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    bool overLink = false;
    if (index.isValid() && index.column() == StaffTableModel::actions)
        for (const QRect &rect : linkRects(visualRect(index), fontMetrics()))
            overLink = overLink || rect.contains(event->position().toPoint());
    // The cursor is set on the viewport, the widget that covers the cells, and goes back to the
    // arrow as soon as the pointer leaves a link.
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

StaffListDialog::StaffListDialog(std::optional<Role> role, QWidget *parent)
    : QWidget(parent), _role(std::move(role))
{
    setFixedHeight(650);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 0, 24, 20);
    column->setSpacing(15);
    auto *top = new QHBoxLayout;
    _count = Theme::label(QString(), 14, Theme::text());
    _count->setObjectName(QStringLiteral("staffCount"));
    top->addWidget(_count, 1);
    QPushButton *action =
        MessageDialog::makeButton(_role ? QStringLiteral("添加成员") : QStringLiteral("+新增成员"), true, 32);
    action->setObjectName(QStringLiteral("staffListAction"));
    action->setFixedWidth(120);
    connect(action, &QPushButton::clicked, this, &StaffListDialog::act);
    top->addWidget(action);
    column->addLayout(top);

    // The pages are added in a fixed order: 0 is the empty text, 1 the table, 2 the failed view.
    // _show and showsEmptyText use the first two by number, so a page put in front of them would
    // break both.
    _body = new QStackedWidget;
    auto *empty = Theme::label(_role ? QStringLiteral("该角色暂无成员~") : QStringLiteral("暂无成员~"), 14,
                                     Theme::secondaryText());
    empty->setObjectName(QStringLiteral("staffEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    _body->addWidget(empty);
    _model = new StaffTableModel(this);
    _table = new StaffTableView;
    _table->setModel(_model);
    QHeaderView *header = _table->horizontalHeader();
    header->setSectionResizeMode(StaffTableModel::name, QHeaderView::Stretch);
    // Fixed widths by column; the entry for the name is unused, as that column stretches over what
    // is left. The 10 added below makes up for the right padding in the item style, so the mobile
    // column gets 130 and the actions column 140.
    const int widths[] = {0, 120, 200, 150, 130};
    for (int c = StaffTableModel::mobile; c < StaffTableModel::columnCount_; ++c) {
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        header->resizeSection(c, widths[c] + 10);
    }
    connect(_table, &StaffTableView::editRequested, this, &StaffListDialog::editMember);
    connect(_table, &StaffTableView::deleteRequested, this, &StaffListDialog::deleteMember);
    _body->addWidget(_table);
    _failed = new ReadFailedView([this] { loadStaffList(); });
    _body->addWidget(_failed);
    column->addWidget(_body, 1);
    // Gives the dialog a defined state before the read answers: the status starts as done and the
    // model is empty, so this shows the empty text and a count of 0.
    _show();
    loadStaffList();
}

// The constructor has already started the read when the dialog is shown. The handle must be stored
// in the body afterwards, since editMember and act close the list through it.
DialogHandle StaffListDialog::open(QWidget *context, const std::optional<Role> &role)
{
    auto *body = new StaffListDialog(role);
    body->_context = context;
    CommonDialogOptions options;
    options.title = role ? QStringLiteral("成员列表-") + role->title : QStringLiteral("全部成员列表");
    options.maxWidth = 900;
    options.maxHeight = 700;
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("staffListDialog"));
    dialog->setFixedWidth(900);
    body->_handle = ViewUtil::showMyDialog(context, dialog);
    return body->_handle;
}

// Counts the rows the model holds, so after a failed read it still fits the table. Three members
// of a role titled X give "共 3 个X成员", and without a role "共 3 个成员".
QString StaffListDialog::countText() const
{
    const QString n = QString::number(_model->rowCount());
    return _role ? QStringLiteral("共 ") + n + QStringLiteral(" 个") + _role->title + QStringLiteral("成员")
                 : QStringLiteral("共 ") + n + QStringLiteral(" 个成员");
}

bool StaffListDialog::showsEmptyText() const
{
    return _body->currentIndex() == 0;
}

// Works from _status and the model, so both must be up to date before the call. A failed read with
// 5 members held leaves the table and the count of 5; the same failure with none held switches to
// the failed view and clears the count.
void StaffListDialog::_show()
{
    // With no member shown, a failed read shows as such: neither "暂无成员~"
    // nor a count of 0.
    const bool failed = !_status.ok() && _model->rowCount() == 0;
    _failed->setStatus(_status);
    _count->setText(failed ? QString() : countText());
    if (failed)
        _body->setCurrentWidget(_failed);
    else
        _body->setCurrentIndex(_model->rowCount() == 0 ? 0 : 1);
}

void StaffListDialog::loadStaffList()
{
    // Numbers the reads so that the latest one wins. If a reload raises the number to 2 while read
    // 1 is still running, the answer to read 1 finds 1 != 2 and is dropped, whichever arrives
    // first.
    const int generation = ++_generation;
    const auto done = [this, generation](QList<Staff> members, const CallStatus &status) {
        if (generation != _generation)
            return;
        _status = status;
        // A failed read keeps the members shown; the bar tells.
        if (!status.ok())
            ReadFailedView::showErrorBar(status);
        else
            _model->setMembers(std::move(members));
        _show();
    };
    if (_role)
        StaffService().getListByRole(_role->id, this, done);
    else
        StaffService().getList(this, done);
}

void StaffListDialog::editMember(int row)
{
    if (row < 0 || row >= _model->members().size())
        return;
    // The member is copied and the context fetched before the list closes, so the steps after the
    // close work on local values only. The context is a guarded pointer: once that widget is gone
    // it reads as null and the global context takes over.
    const Staff member = _model->members()[row];
    QWidget *context = _context ? _context.data() : ViewUtil::globalContext();
    _handle.close();
    if (!TeamWidgets::mayManageStaff()) {
        // The list has closed: the refusal goes to the global bar.
        ViewUtil::showGlobalInfoBar(QStringLiteral("失败："), TeamWidgets::noManageStaffText());
        return;
    }
    StaffEditDialog::openEdit(context, member);
}

// The list stays open here, so a refusal can be shown on the dialog itself, and it comes before
// the confirmation is asked for.
void StaffListDialog::deleteMember(int row)
{
    if (row < 0 || row >= _model->members().size())
        return;
    if (!TeamWidgets::mayManageStaff()) {
        ViewUtil::showInfoBar(this, QStringLiteral("失败："), TeamWidgets::noManageStaffText());
        return;
    }
    // Copied now because the confirmation comes later: a reload in between could put another
    // member at this row, and the wrong account would be deleted.
    const Staff member = _model->members()[row];
    ConfirmDialogOptions options;
    options.content = QStringLiteral("谨慎操作，删除后，该成员将无法继续使用Vantrel");
    // The callbacks can outlive the dialog, so they hold a guarded pointer instead of this. If the
    // list is gone before the confirmation, nothing is deleted; if it goes during the write, just
    // the reload is skipped.
    QPointer<StaffListDialog> self(this);
    options.callback = [self, member] {
        if (!self)
            return;
        // The write waits behind the shared loading dialog ("停止等待") and
        // announces "staffDeleted" once it has ended, also when the list
        // closed meanwhile; the list shows what the backend holds then.
        StaffWrites::remove(member.id, [self](const Written<NoData> &written) {
            if (self)
                self->loadStaffList();
            DoneBar::tell(written.ending, QStringLiteral("已删除"));
        });
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定删除该成员账号吗？"), options);
}

// The next dialog needs a parent that outlasts this one, so the context is fetched before the
// close. With a role the way leads to assigning that role; without one a new member is created,
// which needs the manage permission, and a refusal goes to the global bar as the list has closed.
void StaffListDialog::act()
{
    QWidget *context = _context ? _context.data() : ViewUtil::globalContext();
    _handle.close();
    if (_role) {
        AssignRoleDialog::open(context, *_role);
        return;
    }
    if (!TeamWidgets::mayManageStaff()) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("失败："), TeamWidgets::noManageStaffText());
        return;
    }
    StaffEditDialog::openCreate(context);
}

} // namespace vantrel
