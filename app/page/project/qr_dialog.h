#pragma once

#include "widget/dialog_handle.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPainter;
class QPushButton;
class QStackedWidget;

namespace vantrel {

class Project;
class ProjectGroup;

// The picking code card: plain (1: the cover in a circle, the title, the
// password, the code on a white square, the studio's name) or with cover
// (2: the cover filling the card, darkened towards the bottom, the code in a
// white circle at the lower right). One painter draws it on screen and into
// the saved or copied image.
class QrCard
{
public:
    enum Style { plain = 1, withCover = 2 };
    static constexpr int kWidth = 268;
    static constexpr int kCoverHeight = 390;

    struct Content
    {
        QString title;
        QString password; // empty: none
        QString nickname;
        QImage cover;     // any size: drawn to cover its place; null: grey
        QImage code;      // null: a card whose code could not be had
        // A group's card: the members' covers in a grid of this many
        // columns (as many rows) in place of the one cover; 0 for none.
        int tileColumns = 0;
        QList<QImage> tiles;
    };
    static constexpr int kTileBox = 60;

    // A group of n members shows 1 tile (under 4), 4 tiles in 2 columns
    // (4 to 8) or 9 in 3 columns.
    static int tileColumnsFor(qint64 memberCount);
    // The signed-in studio's nickname that every card carries.
    static QString studioNickname();

    // The card's logical size (the plain card grows with a password).
    static QSize size(int style, const Content &content);
    static void paint(QPainter &painter, int style, const Content &content);
    // The card at `ratio` device pixels per logical pixel.
    static QImage render(int style, const Content &content, qreal ratio);
    // PNG bytes of an image (empty when it could not be encoded). Pure: safe
    // in a worker.
    static QByteArray encodePng(const QImage &image);
};

// The dialog that shows a project's picking codes: "小程序选片" with the code
// card to save ("保存到本地") or copy ("复制"), and "网页选片" with the web
// link to copy, with the password when there is one. A band tells a studio
// without WeChat payments how to open them. A click beside it closes it.
class QrDialog : public QWidget
{
    Q_OBJECT
public:
    QrDialog(QByteArray code, QString link, const Project &project, QWidget *parent = nullptr);
    // A group's code: the members' covers as tiles, "网页选片" not offered
    // yet, and "需要独立二维码？", which runs `needMultiple` after asking.
    struct GroupOptions
    {
        QStringList tileUrls;
        int tileColumns = 1;
        std::function<void()> needMultiple;
    };
    QrDialog(QByteArray code, const ProjectGroup &group, GroupOptions options, QWidget *parent = nullptr);
    ~QrDialog() override;

    static DialogHandle open(QWidget *context, QByteArray code, QString link, const Project &project);
    static DialogHandle openGroup(QWidget *context, QByteArray code, const ProjectGroup &group, GroupOptions options);
    static QString objectName();

    // "选片小程序码-" + the title kept to ideographs, letters, digits, "_",
    // "-" and "." + ".png".
    static QString fileNameFor(const QString &title);
    // The lines "复制链接" puts on the clipboard.
    static QString linkText(const QString &title, const QString &link, const QString &password);

    int tab() const { return _tab; }
    void setTab(int tab);
    int cardStyle() const { return _style; }
    void toggleStyle();
    // The pixel ratio the card is exported at: the screen's, at least 3.
    qreal exportRatio() const;
    // The card as shown, at the export ratio.
    QImage cardImage() const;
    const QrCard::Content &content() const { return _content; }
    QWidget *band() const { return _band; }
    QPushButton *saveButton() const { return _saveButton; }
    QPushButton *copyButton() const { return _copyButton; }
    QPushButton *copyLinkButton() const { return _copyLinkButton; }
    QWidget *multipleLink() const { return _multiple; }
    void askMultiple();

    void save();
    void copy();
    void copyLink();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _build(bool group);
    void _coverArrived();
    void _busy(bool busy);

    QString _title;
    QString _link;
    QString _password;
    QStringList _coverUrls;
    std::function<void()> _needMultiple;
    QrCard::Content _content;
    int _tab = 0;
    int _style = QrCard::plain;
    QList<QLabel *> _tabLabels;
    QList<QWidget *> _tabBars;
    QWidget *_band = nullptr;
    QStackedWidget *_pages = nullptr;
    QWidget *_card = nullptr;
    QPushButton *_saveButton = nullptr;
    QPushButton *_copyButton = nullptr;
    QPushButton *_copyLinkButton = nullptr;
    QWidget *_multiple = nullptr;
};

} // namespace vantrel
