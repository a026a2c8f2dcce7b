#pragma once

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace vantrel {

class FlowLayout;

// What the tags-and-remark dialogs of a photo share: "可标记：" over the
// chips of the tags offered (a selected one in the accent colour with its
// border, the others dimmed), then "可备注：" over the remark box ("输入修片备注"
// while empty, four lines high, never longer than kRemarkLength: a longer
// text is cut there, the cursor at its end). A chip's click asks for its
// tag; the dialog decides and shows the selection again.
class TagRemarkFields : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRemarkLength = 140;

    struct Look
    {
        int titleGap; // between a part's title and its content
        int chipGap;
        QString chipName;
        QString chipGround;
        QString selectedChipGround;
        QString boxName;
        QString boxStyle;
    };

    TagRemarkFields(const Look &look, const QString &remark, QWidget *parent);

    QWidget *tagsPart() const { return _tagsPart; }
    QWidget *remarkPart() const { return _remarkPart; }
    QPlainTextEdit *remarkBox() const { return _box; }
    // The remark as it stands, within the limit.
    const QString &remark() const { return _remark; }
    // A chip for each tag offered, in their order; those in `selected` selected.
    void setTags(const QStringList &offered, const QStringList &selected);
    // The parts to show; with neither, nothing shows (not even a gap).
    void showParts(bool tags, bool remark);

signals:
    void tagClicked(const QString &tag);

private:
    Look _look;
    QString _remark;
    QWidget *_tagsPart;
    FlowLayout *_chips;
    // The tags the chips offer, and the chips, in that order.
    QStringList _offered;
    QList<QPushButton *> _chipButtons;
    QWidget *_remarkPart;
    QPlainTextEdit *_box;
};

} // namespace vantrel
