/*
 * Shows recent visitors as a row of overlapping round pictures on one pressable card of fixed
 * size. The constructor has two endings: without the right to view it stops after a short text,
 * otherwise it collects the picture addresses, falls back to a single random default face, and
 * places the row by hand. showFailed changes a card that is already built: it finds the row and
 * its text by object name, hides them, and appends the reason and a reload link to the column kept
 * in _column.
 */
#include "page/dashboard/footprint_card.h"

#include "constants/my_strings.h"
#include "iconfont/icon_font.h"
#include "widget/theme.h"
#include "widget/pressable_card.h"
#include "widget/cached_image/custom_cached_network_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// A face inside a dark ring one pixel wide.
class Face : public QWidget
{
public:
    // The widget is 25 pixels wide for a 23 pixel picture placed at (1, 1), so one pixel of the
    // painted ring stays visible around it.
    Face(const QString &url, QWidget *parent) : QWidget(parent)
    {
        const int side = FootprintCard::kFace + 2;
        setFixedSize(side, side);
        CachedImageOptions options;
        options.url = url;
        // Twice the shown width, 46 for 23, so the picture has pixels to spare on dense screens.
        options.requestWidth = FootprintCard::kFace * 2;
        options.width = FootprintCard::kFace;
        options.height = FootprintCard::kFace;
        options.circular = true;
        auto *image = new CustomCachedNetworkImage(options, this);
        image->setGeometry(1, 1, FootprintCard::kFace, FootprintCard::kFace);
    }

protected:
    // Two discs, the second inset by one pixel, leave the dark ring. The picture is a child and
    // paints above both, so the lighter disc shows wherever the picture has drawn nothing.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x10, 0x10, 0x12));
        painter.drawEllipse(rect());
        painter.setBrush(QColor(0x3A, 0x3A, 0x40));
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

} // namespace

QString FootprintCard::defaultAvatarUrl(int n)
{
    return MyStrings::cdnAddress(QStringLiteral("image/u/dafault_avatars/u-default-avatar-%1.jpg").arg(n));
}

FootprintCard::FootprintCard(const QList<User> &users, bool mayView, std::function<void()> onPressed, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(kWidth, 158);
    PressableCard::Options options;
    options.background = Theme::paneBackground();
    options.hoverBackground = QColor(0x22, 0x22, 0x25);
    options.radius = 10;
    options.onPressed = std::move(onPressed);
    auto *card = new PressableCard(options, this);
    card->setGeometry(rect());
    auto *column = _column = new QVBoxLayout(card);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    // Each part is made in its place: a widget with a style sheet of its own
    // is styled again, with all it holds, on each move to another parent.
    auto *header = new QHBoxLayout;
    column->addLayout(header);
    header->setSpacing(8);
    header->addWidget(new IconFont(IconNames::kefu, 16, QStringLiteral("#FFF"), card));
    auto *title = new QLabel(QStringLiteral("访客足迹"), card);
    Theme::styleLabel(title, 15, Theme::text(), true);
    header->addWidget(title);
    header->addStretch();
    auto *more = new QLabel(QStringLiteral("更多 ›"), card);
    more->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(Theme::accent().name()));
    header->addWidget(more);
    column->addStretch();
    if (!mayView) {
        auto *none = new QLabel(QStringLiteral("无查看权限"), card);
        none->setAlignment(Qt::AlignCenter);
        Theme::styleLabel(none, 14, Theme::disabledText());
        column->addWidget(none);
        column->addStretch();
        // _faces is still empty here, so faceUrls() returns nothing for a user without the right.
        return;
    }
    for (const User &user : users)
        _faces.append(user.avatar);
    // The upper bound of bounded() is exclusive, so this picks 1 to 14.
    if (_faces.isEmpty())
        _faces.append(defaultAvatarUrl(QRandomGenerator::global()->bounded(1, 15)));
    auto *faces = new QWidget(card);
    faces->setObjectName(QStringLiteral("faces"));
    // The last face needs its full 25 pixels, the ones before it only their step: three faces take
    // 19 * 2 + 25 = 63. The fallback above keeps the list from being empty, which would make the
    // width too small.
    faces->setFixedSize(kFaceStep * int(_faces.size() - 1) + kFace + 2, kFace + 2);
    for (int i = 0; i < _faces.size(); ++i)
        (new Face(_faces.at(i), faces))->move(kFaceStep * i, 0);
    column->addWidget(faces);
    // Tests users and not _faces, which holds the default face when there are no visitors.
    auto *said = new QLabel(users.isEmpty() ? QStringLiteral("暂无访客") : QStringLiteral("访问了你"), card);
    said->setObjectName(QStringLiteral("visitorsText"));
    Theme::styleLabel(said, 12, Theme::faintText());
    column->addWidget(said);
}

void FootprintCard::showFailed(const CallStatus &status, std::function<void()> retry)
{
    // On a card built without the right to view neither name exists, hence the null test. Hidden
    // widgets give up their room in the column to the labels added below.
    for (const char *name : {"faces", "visitorsText"})
        if (QWidget *w = findChild<QWidget *>(QString::fromLatin1(name)))
            w->hide();
    QWidget *card = _column->parentWidget();
    auto *failed = new QLabel(QStringLiteral("访客读取失败：") + status.message, card);
    failed->setObjectName(QStringLiteral("visitorsFailed"));
    failed->setWordWrap(true);
    Theme::styleLabel(failed, 12, Theme::secondaryText());
    _column->addWidget(failed);
    auto *again = new QLabel(QStringLiteral("<a href=\"#reload\" style=\"color:%1;\">重新加载</a>").arg(Theme::accent().name()), card);
    again->setObjectName(QStringLiteral("visitorsRetry"));
    again->setCursor(Qt::PointingHandCursor);
    Theme::styleLabel(again, 12, Theme::accent());
    connect(again, &QLabel::linkActivated, this, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
    _column->addWidget(again);
}

} // namespace vantrel
