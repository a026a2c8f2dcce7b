/*
 * Shows studios as a list of clickable cards and reports the chosen one through a callback. The
 * list is built before the dialog itself, because the base class takes its body at construction;
 * then each row is connected to close the dialog with its index. open() turns that index back into
 * a studio from its own copy of the list, so rows and studios must keep the same order.
 */
#include "page/login/select_photog_account_dialog.h"

#include "widget/plain_scroll_area.h"
#include "widget/theme.h"
#include "platform/overlay_host.h"
#include "utils/common_util.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/chevron.h"
#include "widget/view_util.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {

namespace {

constexpr int kRowHeight = 90;
constexpr int kRowGap = 15;
constexpr int kListHeight = 450;
constexpr int kDialogMargin = 20;

CommonDialogOptions studioDialogOptions()
{
    CommonDialogOptions options;
    options.maxWidth = 400;
    options.maxHeight = 500;
    options.title = QStringLiteral("选择要登录的主账号");
    return options;
}

// One studio: a rounded card lighter while hovered.
class StudioRow : public QAbstractButton
{
public:
    StudioRow(const PhotogSimple &studio, QWidget *parent) : QAbstractButton(parent)
    {
        setFixedHeight(kRowHeight);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(25, 0, 25, 0);
        row->setSpacing(15);

        CachedImageOptions avatar;
        avatar.url = studio.avatar;
        avatar.requestWidth = 200;
        avatar.width = 50;
        avatar.height = 50;
        avatar.circular = true;
        row->addWidget(new CustomCachedNetworkImage(avatar, this));

        auto *texts = new QVBoxLayout;
        texts->setSpacing(5);
        texts->addStretch();
        _name = new QLabel(this);
        _name->setObjectName(QStringLiteral("studioName"));
        QFont nameFont = Theme::font(16);
        nameFont.setWeight(QFont::Medium);
        _name->setFont(nameFont);
        _name->setStyleSheet(Theme::textStyle(Theme::text()));
        // The full name is kept apart because the label only holds the shortened one. resizeEvent
        // always cuts from the full name, so a wider row gets its letters back.
        _fullName = studio.nickname;
        texts->addWidget(_name);
        QLabel *mobile = Theme::label(QString(), 12, Theme::secondaryText(), false, this);
        mobile->setObjectName(QStringLiteral("studioMobile"));
        const QString number = studio.mobileNum.value_or(QString());
        // A missing or empty number leaves the line blank and is not passed on for masking.
        mobile->setText(number.isEmpty() ? QString() : CommonUtil::formatStarMobile(number));
        texts->addWidget(mobile);
        texts->addStretch();
        row->addLayout(texts, 1);
        // Keeps the texts clear of the chevron, which paintEvent draws 12 wide beside the right
        // margin of 25 and which the layout knows nothing about.
        row->addSpacing(16);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractButton::resizeEvent(event);
        // One line, cut with an ellipsis.
        _name->setText(_name->fontMetrics().elidedText(_fullName, Qt::ElideRight, qMax(0, _name->width())));
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(card, QColor(255, 255, 255, underMouse() ? 23 : 20));
        const QRectF chevron(width() - 25 - 12, (height() - 12) / 2.0, 12, 12);
        Chevron::paint(p, chevron, Qt::RightArrow, QColor(255, 255, 255, 150));
    }

    // paintEvent picks the card's colour by underMouse(), so entering and leaving have to trigger
    // a repaint.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
            update();
        return QAbstractButton::event(event);
    }

private:
    QLabel *_name;
    QString _fullName;
};

} // namespace

// Delegates so that a single _buildList call yields both the body for the base class and the rows
// for _rows.
SelectPhotogAccountDialog::SelectPhotogAccountDialog(const QList<PhotogSimple> &studios, QWidget *parent)
    : SelectPhotogAccountDialog(_buildList(studios), parent)
{
}

SelectPhotogAccountDialog::SelectPhotogAccountDialog(Built built, QWidget *parent)
    : CommonDialog(built.body, studioDialogOptions(), parent),
      _rows(std::move(built.rows))
{
    for (int i = 0; i < _rows.size(); ++i) {
        auto *row = static_cast<QAbstractButton *>(_rows[i]);
        // The index is captured by value, so each row keeps its own. Outside an overlay host a
        // click does nothing.
        connect(row, &QAbstractButton::clicked, this, [this, i] {
            if (OverlayHost *host = OverlayHost::of(this))
                host->closeDialog(this, i);
        });
    }
}

SelectPhotogAccountDialog::Built SelectPhotogAccountDialog::_buildList(const QList<PhotogSimple> &studios)
{
    Built built;
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
    column->setSpacing(kRowGap);
    for (const PhotogSimple &studio : studios) {
        auto *row = new StudioRow(studio, list);
        column->addWidget(row);
        built.rows.append(row);
    }
    column->addStretch();
    list->setObjectName(QStringLiteral("studioList"));
    list->setStyleSheet(QStringLiteral("QWidget#studioList { background: transparent; }"));

    QScrollArea *scroll = plainScrollArea(list);
    // Two margins, the rows and the gaps between them: four studios want 40 + 360 + 45 = 445 and
    // fit, five want 40 + 450 + 60 = 550 and scroll within 450. The qMax stops an empty list from
    // counting -1 gaps.
    const int wanted = 2 * kDialogMargin + int(studios.size()) * kRowHeight + int(qMax<qsizetype>(0, studios.size() - 1)) * kRowGap;
    scroll->setMinimumWidth(360);
    scroll->setFixedHeight(qMin(kListHeight, wanted));
    built.body = scroll;
    return built;
}

DialogHandle SelectPhotogAccountDialog::open(QWidget *context, const QList<PhotogSimple> &studios,
                                             std::function<void(std::optional<PhotogSimple>)> chosen)
{
    MyDialogOptions options;
    // Both branches call chosen, so a close without a choice is reported too. toInt gives 0 for a
    // result that is no number, and 0 is also the first row, so isIndex has to tell the two apart.
    // The lambda owns a copy of the list, which the caller need not keep.
    options.onClosed = [studios, chosen = std::move(chosen)](const QVariant &result) {
        bool isIndex = false;
        const int index = result.toInt(&isIndex);
        if (result.isValid() && isIndex && index >= 0 && index < studios.size())
            chosen(studios[index]);
        else
            chosen(std::nullopt);
    };
    return ViewUtil::showMyDialog(context, new SelectPhotogAccountDialog(studios), std::move(options));
}

} // namespace vantrel
