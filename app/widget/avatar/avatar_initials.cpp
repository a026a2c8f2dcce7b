/*
 * Reduces a name to one or two characters and paints them in black on a white circle. The widget
 * and items painted elsewhere share the static paint(), which works the initials out from the name
 * on each call.
 */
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
        // A surrogate pair is taken whole, so an emoji counts as one character; an unpaired
        // surrogate stands alone.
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
    // A name of blanks only is left as it is. "aLICE" becomes "Alice" and ends as "Al".
    if (!name.trimmed().isEmpty()) {
        // Capitalise: the first character upper-cased, the rest lower-cased.
        const QString rest = QStringList(characters.mid(1)).join(QString()).toLower();
        // Split again because upper-casing can lengthen the text: "ß" becomes "SS", now two
        // characters.
        characters = codePoints(characters.first().toUpper() + rest);
    }
    if (characters.size() == 1)
        return characters.first();
    // "李明" gives "李", since U+674E is above 255.
    if (characters.first().toUcs4().value(0) > 255)
        return characters.first();
    return characters.at(0) + characters.at(1);
}

AvatarInitials::AvatarInitials(const QString &name, qreal diameter, QWidget *parent)
    : QWidget(parent), _name(name), _initials(initialsOf(name))
{
    const int side = int(std::round(diameter));
    setFixedSize(side, side);
}

void AvatarInitials::paint(QPainter &painter, const QRectF &square, const QString &name)
{
    const QString initials = initialsOf(name);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(square);
    if (!initials.isEmpty()) {
        // Half the width, so 20 for a 40-wide square, and at least 1 for tiny ones.
        QFont font = Theme::font(std::max(1, int(std::round(square.width() / 2))));
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(square, Qt::AlignCenter, initials);
    }
    painter.restore();
}

void AvatarInitials::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(rect()), _name);
}

} // namespace vantrel
