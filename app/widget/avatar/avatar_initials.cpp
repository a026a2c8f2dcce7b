#include "widget/avatar/avatar_initials.h"

#include "widget/theme.h"

#include <QPainter>
#include <QTextBoundaryFinder>

#include <cmath>

namespace vantrel {

namespace {

// Code points of the text, each as its own string.
QStringList codePoints(const QString &text)
{
    QStringList result;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = (text.at(i).isHighSurrogate() && i + 1 < text.size()
                                  && text.at(i + 1).isLowSurrogate())
                                     ? 2
                                     : 1;
        result << text.mid(i, length);
        i += length;
    }
    return result;
}

} // namespace

QString AvatarInitials::initialsOf(const QString &name)
{
    if (name.isEmpty())
        return {};
    QStringList characters = codePoints(name);
    if (!name.trimmed().isEmpty()) {
        // Capitalise: the first character upper-cased, the rest lower-cased.
        const QString rest = QStringList(characters.mid(1)).join(QString()).toLower();
        characters = codePoints(characters.first().toUpper() + rest);
    }
    if (characters.size() == 1)
        return characters.first();
    if (characters.first().toUcs4().value(0) > 255)
        return characters.first();
    return characters.at(0) + characters.at(1);
}

AvatarInitials::AvatarInitials(const QString &name, qreal diameter, QWidget *parent)
    : QWidget(parent), _initials(initialsOf(name)), _diameter(diameter)
{
    const int side = int(std::round(diameter));
    setFixedSize(side, side);
}

void AvatarInitials::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(rect()));
    if (_initials.isEmpty())
        return;
    QFont font = Theme::font(std::max(1, int(std::round(_diameter / 2))));
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(rect(), Qt::AlignCenter, _initials);
}

} // namespace vantrel
