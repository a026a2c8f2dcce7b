#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace vantrel {

// The 120 x 120 watermark sample of the showcase forms: the sample photo
// under a dark layer and the mark at its opacity, one 90 x 90 copy in the
// middle for type 1, else 20 turned copies tiled and enlarged.
class ShowcaseMarkPreview : public QWidget
{
    Q_OBJECT
public:
    struct Mark
    {
        QString file;    // a local file chosen in the form, shown first
        QString address; // else this stored or default address
        qint64 type = 1;
        qint64 opacity = 30;
    };
    explicit ShowcaseMarkPreview(std::function<Mark()> mark, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<Mark()> _mark;
};

} // namespace vantrel
