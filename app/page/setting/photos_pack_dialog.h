#pragma once

#include "model/photos_pack.h"
#include "widget/dialog_handle.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace vantrel {

class FlowLayout;
class SettingSwitch;

// "新增套餐" / "编辑套餐": one add-on photo pack. It edits its own copy of
// the pack and answers the finished pack on "保存" (after its checks), or
// nothing when closed otherwise. Titles and services must not hold ",", "-"
// or "#", which separate the parts of the stored pack text.
class PhotosPackDialog : public QWidget
{
    Q_OBJECT
public:
    using OnClosed = std::function<void(const std::optional<PhotosPack> &pack)>;

    explicit PhotosPackDialog(const std::optional<PhotosPack> &pack, QWidget *parent = nullptr);

    static DialogHandle open(QWidget *context, const std::optional<PhotosPack> &pack, OnClosed onClosed);

    // The first refusal of the form as it stands, or none.
    QString refusal() const;
    // The pack "保存" answers.
    PhotosPack pack() const;
    // What "保存" does: true when the form passed and the dialog answers.
    bool submit();
    // Appends a service (what the gift dialog's answer does).
    void addService(const QString &service);
    void removeService(int index);
    QStringList services() const { return _services; }

    // "添加附赠服务": answers the service text, or nothing.
    static DialogHandle openGift(QWidget *context, std::function<void(const QString &service)> onAnswer);
    // The gift dialog's refusal of a text, or empty when it is accepted.
    static QString giftRefusal(const QString &text);

signals:
    void submitted();

private:
    void _showServices();

    QLineEdit *_title;
    QLineEdit *_count;
    QLineEdit *_price;
    QLineEdit *_linePrice;
    SettingSwitch *_recommend;
    FlowLayout *_chips;
    QStringList _services;
    bool _recommended = false;
};

} // namespace vantrel
