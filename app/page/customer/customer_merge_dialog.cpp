/*
 * Builds the dialog that moves one customer into another and runs the steps from search to merge.
 * Enter calls search(), the controller's changed signal leads to _sync(), which refills the
 * candidate list, and a clicked row goes back to the controller through pickSuggestion().
 * confirm() then asks once more and sends the merge. The controller lives in the Registry under a
 * tag made from the customer's id, not in the widget, so every use of it here first checks the
 * QPointer. A merge stores its result in _merged before the dialog closes, because the callback
 * set up in open() reads it from there.
 */
#include "page/customer/customer_merge_dialog.h"

#include "page/customer/customer_widgets.h"
#include "platform/overlay_host.h"
#include "platform/registry.h"
#include "widget/dropped_chars.h"
#include "widget/avatar/char_avatar.h"
#include "widget/common_dialog.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// A label that cuts its text with an ellipsis and shows it whole as its tip.
class MergeElidedLabel : public QLabel
{
public:
    MergeElidedLabel(QString text, QWidget *parent) : QLabel(parent), _full(std::move(text))
    {
        setToolTip(_full);
        setMinimumWidth(0);
        // With the Ignored policy the layout may make the label narrower than its text; otherwise
        // a long customer label would push the search column aside.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setFont(Theme::font(14));
    }

protected:
    // Cuts from _full on every resize, never from the text on show, so a label that grows wider
    // gets its lost characters back.
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(_full, Qt::ElideRight, width()));
    }

private:
    QString _full;
};

// The cleared state goes once the current call has returned (it may be the
// controller's own answer).
void dropMergeState(const QString &tag)
{
    // The application object is the timer's context, so the removal still runs if the dialog is
    // destroyed first. The tag is captured by value for the same reason.
    QTimer::singleShot(0, QCoreApplication::instance(), [tag] { Registry::shared().remove<CustomerMergeController>(tag); });
}

} // namespace

// Id 42 gives "customer_merge:42". A customer without an id gives "customer_merge:0", so such
// customers share one state.
QString CustomerMergeDialog::stateTag(const Customer &srcCustomer)
{
    return QStringLiteral("customer_merge:") + QString::number(srcCustomer.id.value_or(0));
}

CustomerMergeDialog::CustomerMergeDialog(Customer srcCustomer, QString tag, QWidget *parent)
    : QWidget(parent), _stateTag(stateTag(srcCustomer))
{
    // The state is the merged customer's own, so a later opening for another
    // customer never starts from it.
    Registry &registry = Registry::shared();
    // An existing controller is taken over as it is; srcCustomer and tag reach a controller only
    // when a new one is made. The registry is handed the ownership, and the dialog keeps a
    // QPointer that turns null on removal.
    _controller = registry.find<CustomerMergeController>(_stateTag);
    if (!_controller)
        _controller = registry.put(std::make_unique<CustomerMergeController>(srcCustomer, tag), _stateTag);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);

    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("mergeBand"));
    band->setStyleSheet(QStringLiteral("#mergeBand { %1 }").arg(Theme::fillStyle(Theme::whiteAt(0.04), 6)));
    auto *grid = new QVBoxLayout(band);
    grid->setContentsMargins(16, 12, 16, 12);
    auto *heads = new QHBoxLayout;
    heads->addWidget(Theme::label(QStringLiteral("被合并客户"), 14, Theme::secondaryText(), false, band), 1);
    heads->addWidget(Theme::label(QStringLiteral("\u2192"), 18, Theme::accent(), false, band));
    heads->addWidget(Theme::label(QStringLiteral("主客户"), 14, Theme::secondaryText(), false, band), 1);
    grid->addLayout(heads);
    auto *faces = new QHBoxLayout;
    faces->setSpacing(8);
    faces->addWidget(new CharAvatar(srcCustomer.avatar.value_or(QString()), srcCustomer.nickname, 32, band), 0,
                     Qt::AlignTop);
    auto *srcLabel = new MergeElidedLabel(CustomerMergeController::buildLabelStr(srcCustomer), band);
    srcLabel->setFixedHeight(32);
    faces->addWidget(srcLabel, 1, Qt::AlignTop);
    faces->addSpacing(24);
    auto *searchColumn = new QVBoxLayout;
    auto *boxRow = new QHBoxLayout;
    boxRow->setSpacing(0);
    _box = new QLineEdit(band);
    _box->setPlaceholderText(QStringLiteral("输入信息之后按回车查询主客户"));
    DroppedChars::apply(_box);
    _box->setToolTip(QStringLiteral("输入信息之后按回车查询主客户"));
    _box->setFixedHeight(34);
    // Brings back the text of an earlier opening. This leaves _typed false, so no length message
    // greets the user.
    _box->setText(_controller->text());
    boxRow->addWidget(_box, 1);
    auto *toggle = new QToolButton(band);
    toggle->setArrowType(Qt::DownArrow);
    toggle->setFixedSize(30, 34);
    toggle->setCursor(Qt::PointingHandCursor);
    connect(toggle, &QToolButton::clicked, this, &CustomerMergeDialog::toggleSuggestions);
    boxRow->addWidget(toggle);
    searchColumn->addLayout(boxRow);
    _length = Theme::label(QString(), 12, Theme::error(), false, band);
    searchColumn->addWidget(_length);
    _list = new QListWidget(band);
    _list->setMaximumHeight(150);
    _list->setVisible(false);
    searchColumn->addWidget(_list);
    faces->addLayout(searchColumn, 1);
    grid->addLayout(faces);
    layout->addWidget(band);

    const QString rules[] = {
        QStringLiteral("1、合并客户时，姓名、电话等会进行合并。其他客户字段如果主客户有值，保留主客户的值;如果主客户无值，取被合并客户的值"),
        QStringLiteral("2、被合并客户的所有消费记录、访问足迹等都会合并到主客户上"),
        QStringLiteral("3、被合并客户将会被删除"),
    };
    for (const QString &rule : rules) {
        auto *label = Theme::label(rule, 13, Theme::secondaryText(), false, this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    layout->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancelButton = customerButton(QStringLiteral("取消"), false, this);
    connect(cancelButton, &QPushButton::clicked, this, &CustomerMergeDialog::cancel);
    _ok = customerButton(QStringLiteral("确认"), true, this);
    connect(_ok, &QPushButton::clicked, this, &CustomerMergeDialog::confirm);
    buttons->addWidget(cancelButton);
    buttons->addWidget(_ok);
    layout->addLayout(buttons);
    setMinimumWidth(640);

    // textEdited fires for the user's typing but not for setText(), so _sync() can write into the
    // box without setting _typed or calling back into the controller.
    connect(_box, &QLineEdit::textEdited, this, [this](const QString &text) {
        _typed = true;
        if (_controller)
            _controller->setText(text);
    });
    connect(_box, &QLineEdit::returnPressed, this, &CustomerMergeDialog::search);
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { pickSuggestion(_list->row(item)); });
    connect(_controller, &CustomerMergeController::changed, this, &CustomerMergeDialog::_sync);
    _sync();
}

CustomerMergeDialog::~CustomerMergeDialog() = default;

DialogHandle CustomerMergeDialog::open(QWidget *context, const QString &tag, const Customer &srcCustomer,
                                       std::function<void(std::optional<Customer>)> closed)
{
    auto *body = new CustomerMergeDialog(srcCustomer, tag);
    CommonDialogOptions options;
    options.title = QStringLiteral("客户合并");
    options.maxWidth = 720;
    options.maxHeight = 520;
    options.onClose = [body] { body->cancel(); };
    QPointer<CustomerMergeDialog> guard(body);
    MyDialogOptions dialogOptions;
    // A merge closes the dialog with true, and merged() is read in that case alone. If the dialog
    // is already gone, the guard is null and the caller gets none.
    dialogOptions.onClosed = [guard, closed](const QVariant &result) {
        if (!closed)
            return;
        closed(guard && result.toBool() ? guard->merged() : std::nullopt);
    };
    return ViewUtil::showMyDialog(context, new CommonDialog(body, options), dialogOptions);
}

QString CustomerMergeDialog::lengthText() const
{
    return _length->text();
}

// Brings the box, the length message and the list in line with the controller; it runs once at
// construction and then on each changed signal.
void CustomerMergeDialog::_sync()
{
    if (!_controller)
        return;
    // setText() moves the cursor to the end, so equal text is left alone; otherwise typing in the
    // middle of the box could throw the cursor out of place.
    if (_box->text() != _controller->text())
        _box->setText(_controller->text());
    _length->setText(_typed ? CustomerMergeController::lengthMessage(_controller->text()) : QString());
    _length->setVisible(!_length->text().isEmpty());
    // Rows are added in the order of suggestions(), and pickSuggestion() relies on that to use a
    // row number as an index.
    _list->clear();
    for (const Customer &candidate : _controller->suggestions()) {
        auto *item = new QListWidgetItem(CustomerMergeController::buildLabelStr(candidate), _list);
        item->setToolTip(item->text());
    }
}

void CustomerMergeDialog::search()
{
    if (!_controller || !_controller->search())
        return;
    // The list closes and opens again once the candidates are in.
    _list->setVisible(false);
    QTimer::singleShot(5, this, [this] { _list->setVisible(false); });
    // Connected once per search and dropped after the first changed signal. The delay of 10 ms
    // outlasts the 5 ms hide above: if the answer comes after 1 ms, the list is hidden at 5 and
    // shown at 11. By then _sync() has refilled it, so the count is the new one, and an empty
    // result keeps it closed.
    connect(_controller, &CustomerMergeController::changed, this, [this] {
        QTimer::singleShot(10, this, [this] { _list->setVisible(_list->count() > 0); });
    }, Qt::SingleShotConnection);
}

void CustomerMergeDialog::pickSuggestion(int row)
{
    if (!_controller)
        return;
    // The copy keeps the chosen candidate alive during pick(), even if the controller replaces its
    // suggestions there.
    const QList<Customer> shown = _controller->suggestions();
    if (row < 0 || row >= shown.size())
        return;
    _controller->pick(shown.at(row));
    _list->setVisible(false);
}

void CustomerMergeDialog::toggleSuggestions()
{
    _list->setVisible(!_list->isVisible());
}

void CustomerMergeDialog::confirm()
{
    if (!_controller)
        return;
    // Typed text alone is not enough, a target must have been set; and a target does not count
    // once the box is empty.
    if (_controller->text().isEmpty() || !_controller->target()) {
        ViewUtil::showInfoBar(this, QStringLiteral("请选择目标客户"), {}, InfoBarSeverity::warning);
        return;
    }
    QPointer<CustomerMergeDialog> self(this);
    ConfirmDialogOptions options;
    options.confirmText = QStringLiteral("确认");
    options.callback = [self] {
        // The confirmation is answered later, when the dialog or its controller may be gone, so
        // both are checked again.
        if (!self || !self->_controller)
            return;
        const bool sent = self->_controller->merge([self](WriteEnding ending, const std::optional<Customer> &mainCustomer) {
            if (!self || !mainCustomer)
                return; // the write has told it; the choice stays
            // Must come before closeDialog(), since the close callback from open() hands this
            // value on.
            self->_merged = mainCustomer;
            // An ending other than Done that still brings a main customer closes the dialog as
            // merged, but without the success bar.
            if (ending == WriteEnding::Done)
                ViewUtil::showInfoBar(self, QStringLiteral("成功"), {}, InfoBarSeverity::success);
            // Copied first, because closing may destroy the dialog and its _stateTag with it.
            const QString tag = self->_stateTag;
            if (OverlayHost *host = OverlayHost::of(self))
                host->closeDialog(self, true);
            dropMergeState(tag);
        });
        if (!sent)
            ViewUtil::showInfoBar(self, QStringLiteral("请选择目标客户"), {}, InfoBarSeverity::warning);
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确认合并客户吗？"), options);
}

// Resets the controller at once, while its removal from the registry waits for the next turn of
// the event loop. The tag is copied before the close for the same reason as in confirm().
void CustomerMergeDialog::cancel()
{
    if (_controller)
        _controller->reset();
    const QString tag = _stateTag;
    if (OverlayHost *host = OverlayHost::of(this))
        host->closeDialog(this);
    dropMergeState(tag);
}

} // namespace vantrel
