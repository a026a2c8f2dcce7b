#pragma once

#include "platform/registry.h"
#include "widget/dialog_handle.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantrel {

class PhotogInfoCardController;
class ToggleSwitch;

// The card itself, 355 x 540, painted from the saved account record: the
// cover, the shade, the name, the introduction, place and phone, and the
// code boxes. It is ready once the cover and both codes have arrived or
// failed.
class PhotogCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize kSize{355, 540};
    // Pictures with more pixels are not drawn.
    static constexpr qint64 kMaxPicturePixels = 40'000'000;

    explicit PhotogCard(PhotogInfoCardController *controller, QWidget *parent = nullptr);

    bool isReady() const;
    void reload();

    // A network picture's bytes as an image within the pixel budget.
    static QImage boundedImage(const QByteArray &bytes, QSize *refusedSize = nullptr);

    // The row of place and phone: where each sign (the icon set's
    // "location", 10, and "dianhua", 14) and its text go; a part the record
    // does not show is empty.
    struct SignRow
    {
        QRect placeIcon;
        QRect placeText;
        QRect phoneIcon;
        QRect phoneText;
        QString place;
        QString phone;
        bool isEmpty() const { return place.isEmpty() && phone.isEmpty(); }
    };
    SignRow signRow() const;

signals:
    void readyChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _fetch(const QString &url, QImage *target, bool *done);

    PhotogInfoCardController *_controller;
    QString _coverUrl;
    QString _wxUrl;
    QImage _cover;
    QImage _wx;
    bool _coverDone = true;
    bool _wxDone = true;
};

// "分享橱窗": the business card with copy and download, and its settings.
class PhotogInfoCardDialog : public QWidget
{
    Q_OBJECT
public:
    explicit PhotogInfoCardDialog(QWidget *parent = nullptr);
    ~PhotogInfoCardDialog() override;
    static DialogHandle open(QWidget *context);

    PhotogInfoCardController *controller() const;
    PhotogCard *card() const { return _card; }
    QPushButton *copyButton() const { return _copy; }
    QPushButton *downloadButton() const { return _download; }
    QPushButton *closeButton() const { return _close; }

    // The card as PNG bytes at max(3, the screen's ratio).
    QImage capture() const;
    void copyCard();
    void downloadCard();
    // Writes the capture to a path; false (and "保存失败") when it failed.
    bool writeCard(const QString &path);

private:
    // The card, the gap above its buttons and the buttons, with a little
    // room above and below: the dialog is never made lower than this.
    static constexpr int kShortestHeight = PhotogCard::kSize.height() + 40 + 32 + 2 * 16;
    // The card with its two buttons, and the settings beside it.
    QWidget *_makeCardSide();
    QWidget *_makeSettingsPanel();
    void _addCoverRow(QVBoxLayout *column);
    void _addActions(QVBoxLayout *column);
    void _refresh();

    Lease<PhotogInfoCardController> _lease;
    PhotogCard *_card = nullptr;
    QPushButton *_copy = nullptr;
    QPushButton *_download = nullptr;
    QPushButton *_close = nullptr;
    ToggleSwitch *_phone = nullptr;
    QLabel *_phoneText = nullptr;
    ToggleSwitch *_wx = nullptr;
    QLabel *_wxText = nullptr;
    QLabel *_thumb = nullptr;
    QWidget *_actions = nullptr;
};

} // namespace vantrel
