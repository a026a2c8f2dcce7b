#pragma once

#include <QRectF>
#include <QWidget>

class QPainter;

namespace vantrel {

// A person without a picture: a white circle holding the initials of the
// name in black, half the diameter high, weight 600.
class AvatarInitials : public QWidget
{
    Q_OBJECT
public:
    AvatarInitials(const QString &name, qreal diameter, QWidget *parent = nullptr);

    QString initials() const { return _initials; }

    // The initials of a name, by whole characters (a character outside the
    // basic plane counts as one): the capitalised name when it is one
    // character, else its first character when that is above U+00FF (a
    // Chinese name), else its first two. An empty name has none.
    static QString initialsOf(const QString &name);
    // Draws the circle with the initials of the name into a square (for
    // painted items that have no widget of their own).
    static void paint(QPainter &painter, const QRectF &square, const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _name;
    QString _initials;
};

} // namespace vantrel
