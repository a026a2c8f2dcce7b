// The project creation dialog's name box and its drop-down of common names.

#include "page/project/project_create_dialog.h"

#include "page/project/project_create_parts.h"
#include "controller/project/project_create_controller.h"

#include "constants/my_strings.h"
#include "iconfont/icon_font.h"
#include "page/project/project_group_tag_edit_dialog.h"
#include "widget/dropped_chars.h"
#include "widget/project_group_tag_item.h"
#include "utils/clock.h"
#include "widget/clear_layout.h"
#include "widget/common_dialog.h"
#include "widget/dialog_panel.h"
#include "widget/flow_layout.h"
#include "widget/flyout/flyout.h"
#include "widget/text_entry_panel.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEasingCurve>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace vantrel {

// ---- the name box and its common names ---------------------------------------

QWidget *ProjectCreateDialog::_nameRow()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    const bool member = _options.projectGroup.has_value();
    row->addWidget(createRowLabel(member ? QStringLiteral("子项目名称") : QStringLiteral("项目名称"), true));
    _nameBox = new QLineEdit;
    _nameBox->setObjectName(QStringLiteral("nameBox"));
    DroppedChars::apply(_nameBox);
    _nameBox->setPlaceholderText(member ? QStringLiteral("输入子项目名称") : QStringLiteral("输入项目名称"));
    _nameBox->setFixedHeight(36);
    _nameBox->setFont(Theme::font(14));
    _nameBox->setStyleSheet(TextEntryPanel::boxStyle());
    // eventFilter() opens the list when the box gains the focus and closes it when the box loses
    // it.
    _nameBox->installEventFilter(this);
    // A member's name follows the rules of its group's other names (the
    // rename's characters, and no "," that batch creation splits on).
    if (member)
        createDropTypedCharacters(_nameBox, createCommonTitleRefused());
    row->addWidget(_nameBox, 1);
    // textEdited comes from the user's typing and not from setText(), so putting a chosen name
    // into the box does not open the list again.
    connect(_nameBox, &QLineEdit::textEdited, this, [this] { _openSuggestions(); });

    // The drop-down floats over the rows below, inside the dialog; a press on
    // it leaves the focus in the name box.
    _suggestions = new QFrame(this);
    _suggestions->setObjectName(QStringLiteral("suggestionList"));
    _suggestions->setFocusPolicy(Qt::ClickFocus);
    _suggestions->setFocusProxy(_nameBox);
    _suggestions->setStyleSheet(QStringLiteral("#suggestionList { background: #333337; border-radius: 4px; }"));
    auto *scroll = new QScrollArea(_suggestions);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *list = new QWidget;
    // This column is emptied and refilled by _openSuggestions(). Its margins of 4 above and below
    // are the 8 added to the rows' height there.
    _suggestionColumn = new QVBoxLayout(list);
    _suggestionColumn->setContentsMargins(0, 4, 0, 4);
    _suggestionColumn->setSpacing(0);
    scroll->setWidget(list);
    auto *frameColumn = new QVBoxLayout(_suggestions);
    frameColumn->setContentsMargins(0, 0, 0, 0);
    frameColumn->addWidget(scroll);
    _suggestions->hide();
    return box;
}

QStringList ProjectCreateDialog::shownSuggestions() const
{
    // _shown keeps its last entries after the list closes, so the open state decides the answer.
    return isSuggestionListOpen() ? _shown : QStringList();
}

bool ProjectCreateDialog::isSuggestionListOpen() const
{
    return _suggestions && !_suggestions->isHidden();
}

void ProjectCreateDialog::_openSuggestions()
{
    // An empty box shows all names; otherwise the typed text may stand anywhere in a name, in
    // either case: " AB " finds "lab 1".
    const QString typed = _nameBox->text().trimmed();
    _shown.clear();
    for (const QString &title : std::as_const(_controller->commonTitles())) {
        if (typed.isEmpty() || title.contains(typed, Qt::CaseInsensitive))
            _shown << title;
    }
    clearLayout(_suggestionColumn, WidgetLifetime::endsLater);
    if (_shown.isEmpty()) {
        // No list, and no empty band pushing the buttons down.
        _suggestions->hide();
        _dropSuggestionRoom();
        return;
    }
    QPointer<ProjectCreateDialog> self(this);
    for (const QString &entry : std::as_const(_shown)) {
        // The date and add entries are marked as not removable, and askRemoveSuggestion() refuses
        // them as well.
        const bool fixed = entry == dateEntry() || entry == addEntry();
        _suggestionColumn->addWidget(new CreateSuggestionRow(
            entry, !fixed,
            [self, entry] {
                if (self)
                    self->chooseSuggestion(entry);
            },
            [self, entry] {
                if (self)
                    self->askRemoveSuggestion(entry);
            }));
    }
    const int rows = int(qMin<qsizetype>(_shown.size(), kCreateSuggestionRows));
    const int wanted = rows * kCreateSuggestionRow + 8;
    // Room is made before the positions below are measured, because it moves the buttons.
    _makeSuggestionRoom(wanted);
    const QRect box(_nameBox->mapTo(this, QPoint(0, 0)), _nameBox->size());
    const int buttonsTop = _confirmButton ? _confirmButton->mapTo(this, QPoint(0, 0)).y() - 6 : height() - 6;
    // The list ends above the buttons, but keeps the height of at least one row. With the box's
    // bottom at 56 and the confirm button at 300, buttonsTop is 294 and the room 234: a list
    // wanting 200 gets 200, one wanting 260 gets 234 and scrolls.
    const int room = qMax(kCreateSuggestionRow + 8, buttonsTop - box.bottom() - 4);
    _suggestions->setGeometry(box.left(), box.bottom() + 4, box.width(), qMin(wanted, room));
    _suggestions->show();
    _suggestions->raise();
}

void ProjectCreateDialog::_closeSuggestions()
{
    if (_suggestions)
        _suggestions->hide();
    _dropSuggestionRoom();
}

void ProjectCreateDialog::_dropSuggestionRoom()
{
    if (!_suggestionRoom || _suggestionRoom->isHidden())
        return;
    // The release may reach any widget, so the filter goes on the application. The flag keeps
    // further calls from installing it again, and eventFilter() clears it and calls back here
    // after the release.
    if (QApplication::mouseButtons() != Qt::NoButton) {
        if (!_roomAwaitsRelease)
            qApp->installEventFilter(this);
        _roomAwaitsRelease = true;
        return;
    }
    _suggestionRoom->hide();
    _relayout();
}

void ProjectCreateDialog::_makeSuggestionRoom(int wanted)
{
    if (!_confirmButton || !_suggestionRoom)
        return;
    // Pending layout changes are applied first, otherwise the positions read below could be stale.
    layout()->activate();
    const int below = _nameBox->mapTo(this, QPoint(0, _nameBox->height())).y();
    // The 10 is the gap of 4 above the list and 6 below it. A room already shown is taken off, so
    // it is sized anew and not added to. With the room hidden, the confirm button at 300 and the
    // name box ending at 56, 234 is free; a list wanting 260 needs 26 more.
    const int free = _confirmButton->mapTo(this, QPoint(0, 0)).y() - 10 - below
                     - (_suggestionRoom->isHidden() ? 0 : _suggestionRoom->height());
    const int extra = wanted - free;
    if (extra <= 0) {
        // A room left from a longer list goes as soon as the rows alone are enough.
        if (!_suggestionRoom->isHidden()) {
            _suggestionRoom->hide();
            _relayout();
        }
        return;
    }
    _suggestionRoom->setFixedHeight(extra);
    _suggestionRoom->show();
    _relayout();
}

void ProjectCreateDialog::_relayout()
{
    // The dialog frame around the body grows and shrinks with it.
    layout()->activate();
    adjustSize();
    // Sizes are settled from the body outwards, since each frame takes its size from what it
    // holds. The walk stops before the window or the overlay host, which are not to shrink to the
    // dialog.
    for (QWidget *w = parentWidget(); w && !w->isWindow() && !qobject_cast<OverlayHost *>(w); w = w->parentWidget()) {
        if (w->layout())
            w->layout()->activate();
        w->adjustSize();
    }
}

void ProjectCreateDialog::chooseSuggestion(const QString &entry)
{
    // The add entry is a command and not a name, so the text in the box stays as it was.
    if (entry == addEntry()) {
        _closeSuggestions();
        _addCommonTitle();
        return;
    }
    if (entry == dateEntry())
        _nameBox->setText(Clock::now().toString(QStringLiteral("yyyy.MM.dd")));
    else
        _nameBox->setText(entry);
    _closeSuggestions();
}

void ProjectCreateDialog::_addCommonTitle()
{
    QPointer<ProjectCreateDialog> self(this);
    auto *body = new CreateCommonTitleBody;
    CommonDialogOptions frame;
    frame.title = QStringLiteral("添加常用项目名称");
    frame.maxWidth = 368;
    MyDialogOptions route;
    route.onClosed = [self](const QVariant &result) {
        if (!self)
            return;
        // A cancelled dialog gives an empty text, which adds nothing, but the focus still goes
        // back to the name box. A new name is added before that, so the list is rebuilt after the
        // addition.
        const QString title = result.toString().trimmed();
        if (!title.isEmpty()) {
            self->_controller->addCommonTitle(title);
        }
        self->_nameBox->setFocus(Qt::OtherFocusReason);
        // The focus may already sit in the box (a test, a second window).
        if (self->_nameBox->hasFocus())
            self->_openSuggestions();
    };
    // Taken before the body is handed to the dialog frame, and used only if the dialog was shown.
    QLineEdit *box = body->box();
    if (ViewUtil::showMyDialog(this, new CommonDialog(body, frame), std::move(route)))
        box->setFocus(Qt::OtherFocusReason);
}

void ProjectCreateDialog::askRemoveSuggestion(const QString &entry)
{
    if (entry == dateEntry() || entry == addEntry())
        return;
    QPointer<ProjectCreateDialog> self(this);
    ConfirmDialogOptions confirm;
    confirm.content = QStringLiteral("[") + entry + QStringLiteral("]");
    confirm.callback = [self, entry] {
        if (!self)
            return;
        self->_controller->removeCommonTitle(entry);
        self->_closeSuggestions();
        // The dialog is the timer's context, so the timer does not fire once it is deleted; that
        // is why the handler uses the pointer without a check.
        QTimer::singleShot(kCreateReopenMs, self.data(), [self] {
            self->_nameBox->setFocus(Qt::OtherFocusReason);
            // Called directly as well, since setting the focus on a box that already has it sends
            // no FocusIn.
            self->_openSuggestions();
        });
    };
    _closeSuggestions();
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定删除该常用名称吗？"), std::move(confirm));
}

} // namespace vantrel
