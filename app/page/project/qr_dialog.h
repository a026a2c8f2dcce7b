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
        QImage code;
    };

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
    ~QrDialog() override;

    static DialogHandle open(QWidget *context, QByteArray code, QString link, const Project &project);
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

    void save();
    void copy();
    void copyLink();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _coverArrived();
    // Encodes the card in a worker, then hands the bytes on.
    void _withPng(std::function<void(const QByteArray &png)> then);
    void _busy(bool busy);

    QString _title;
    QString _link;
    QString _password;
    QString _coverUrl;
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
};

} // namespace vantrel
