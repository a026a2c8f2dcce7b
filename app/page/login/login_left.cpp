/*
 * Builds the picture half from two children that cover each other: the picture, and a veil that
 * carries the slogan and the features. Neither is in a layout, so resizeEvent gives both the whole
 * area. The veil must be created after the picture, since later siblings lie on top; the other way
 * round the picture would cover the texts.
 */
#include "page/login/login_left.h"

#include "constants/my_strings.h"
#include "iconfont/icon_font.h"
#include "widget/theme.h"
#include "page/login/tick_mark.h"
#include "widget/cached_image/custom_cached_network_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// An alpha of 204 is 80 % of 255, the same as the whiteAt(0.8) of the words beside the ticks.
const QColor kFeatureColour(255, 255, 255, 204);

// A small tick drawn in the features' colour.
class CheckMark : public QWidget
{
public:
    explicit CheckMark(QWidget *parent) : QWidget(parent) { setFixedSize(12, 12); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        TickMark::paint(p, QRectF(rect()), kFeatureColour, 1.6);
    }
};

// The veil over the picture, which also holds the texts.
class Veil : public QWidget
{
public:
    explicit Veil(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 77));
    }
};

QWidget *feature(const QString &word, QWidget *parent)
{
    auto *item = new QWidget(parent);
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new CheckMark(item));
    row->addWidget(Theme::label(word, 12, Theme::whiteAt(0.8), false, item));
    return item;
}

} // namespace

LoginLeft::LoginLeft(QWidget *parent) : QWidget(parent)
{
    setMinimumWidth(500);
    CachedImageOptions options;
    options.url = MyStrings::loginCover();
    options.fit = BoxFit::cover;
    _picture = new CustomCachedNetworkImage(options, this);
    _veil = new Veil(this);

    auto *column = new QVBoxLayout(_veil);
    column->setContentsMargins(60, 60, 60, 60);
    column->setSpacing(0);
    // The equal stretches centre the slogan in the room above the feature row, so it sits somewhat
    // higher than the middle of the veil.
    column->addStretch(1);
    column->addWidget(new IconFont(IconNames::kouhao, 100, Theme::text().name(), _veil), 0, Qt::AlignHCenter);
    column->addStretch(1);
    auto *features = new QHBoxLayout;
    features->setSpacing(25);
    features->addStretch();
    for (const QString &word : {QStringLiteral("在线选片"), QStringLiteral("档期管理"), QStringLiteral("线上接单"),
                                QStringLiteral("作品展示")})
        features->addWidget(feature(word, _veil));
    features->addStretch();
    column->addLayout(features);
}

void LoginLeft::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The black ground shows wherever the picture paints nothing.
    p.fillRect(rect(), Qt::black);
}

void LoginLeft::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _picture->setGeometry(rect());
    _veil->setGeometry(rect());
}

} // namespace vantrel
