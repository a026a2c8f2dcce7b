/*
 * Builds a scrolling page with one card that holds a large storage bar, and opens a note on
 * request. The bar gets its figures straight from the home controller, so the pane has nothing to
 * refresh. The detail link is created first, handed to the bar as its trailing widget and also
 * kept in _detail; a click on it leads to showDetail, which builds a fresh dialog body each time.
 */
#include "page/storage/storage_pane.h"

#include "controller/home/home_controller.h"
#include "widget/theme.h"
#include "page/storage/storage_bar.h"
#include "widget/chevron.h"
#include "widget/common_dialog.h"
#include "widget/view_util.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// "查看详细 " with a small chevron, in the accent colour.
class DetailLink : public QPushButton
{
public:
    explicit DetailLink(QWidget *parent = nullptr) : QPushButton(QStringLiteral("查看详细 "), parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
        setFont(Theme::font(14));
        setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                     " padding: 0 14px 0 0; text-align: left; }")
                          .arg(Theme::accent().name()));
    }

protected:
    // The base class draws the text first, then the chevron goes into the 14 px of right padding
    // that the style sheet keeps free. In a link 100 wide and 20 high it takes x 88 to 98 and y 5
    // to 15.
    void paintEvent(QPaintEvent *event) override
    {
        QPushButton::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Chevron::paint(p, QRectF(width() - 12, (height() - 10) / 2.0, 10, 10), Qt::RightArrow, Theme::accent());
    }
};

} // namespace

StoragePane::StoragePane(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(50, 30, 50, 30);
    column->setSpacing(20);
    auto *title = new QLabel(QStringLiteral("存储空间管理"), content);
    QFont titleFont = Theme::font(18);
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    column->addWidget(title);

    auto *card = new QFrame(content);
    card->setObjectName(QStringLiteral("storageCard"));
    // The selector names the card, so the fill and the rounded corners don't spread to the widgets
    // inside it.
    card->setStyleSheet(QStringLiteral("#storageCard { background: %1; border-radius: 12px; }")
                            .arg(Theme::surface().name(QColor::HexArgb)));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(30, 30, 30, 30);
    auto *detail = new DetailLink;
    connect(detail, &QPushButton::clicked, this, &StoragePane::showDetail);
    _detail = detail;
    StorageBar::Options options;
    options.textSize = 24;
    options.boldText = true;
    options.barHeight = 10;
    options.gap = 20;
    options.warnAbove80 = false;
    options.trailing = detail;
    _bar = new StorageBar(options, card);
    // follow tests for a null controller itself, so the result of find goes in unchecked.
    _bar->follow(HomeController::find());
    cardLayout->addWidget(_bar);
    column->addWidget(card);
    // Takes up the spare height, so that the card stays at the top when the resizable content
    // fills a tall viewport.
    column->addStretch(1);
    scroll->setWidget(content);
}

void StoragePane::showDetail()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(10);
    for (const QString &line : {QStringLiteral("1、选片项目"), QStringLiteral("2、作品集"), QStringLiteral("3、套系"),
                                QStringLiteral("4、回收站未清理的项目")}) {
        auto *label = new QLabel(line, body);
        label->setFont(Theme::font(14));
        column->addWidget(label);
    }
    column->addSpacing(10);
    auto *ok = new QPushButton(QStringLiteral("我知道了"), body);
    ok->setProperty("primary", true);
    ok->setCursor(Qt::PointingHandCursor);
    ok->setMinimumHeight(36);
    column->addWidget(ok);

    CommonDialogOptions options;
    options.maxWidth = 360;
    options.maxHeight = 300;
    options.title = QStringLiteral("哪些内容会占用存储空间？");
    MyDialogOptions dialogOptions;
    dialogOptions.barrierDismissible = true;
    const DialogHandle handle = ViewUtil::showMyDialog(this, new CommonDialog(body, options), dialogOptions);
    // The button is connected only now because the handle exists only once the dialog is shown;
    // with the button as context, the connection goes when the button does.
    connect(ok, &QPushButton::clicked, ok, [handle] { handle.close(); });
}

} // namespace vantrel
