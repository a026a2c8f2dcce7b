#pragma once

#include "model/home_member.h"
#include "model/lbs_location.h"
#include "model/location.h"
#include "platform/registry.h"
#include "widget/dialog_handle.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace vantrel {

class PhotogInfoController;
class ReadFailedView;
class ShowcaseTileGrid;

// The studio's profile ("店铺资料"): in the showcase tab with the team
// members under it, or in the "编辑资料" dialog without them.
class InfoEditorView : public QWidget
{
    Q_OBJECT
public:
    explicit InfoEditorView(bool inDialog = false, QWidget *parent = nullptr);
    ~InfoEditorView() override;

    // The "编辑资料" dialog of the home page's user menu.
    static DialogHandle openDialog(QWidget *context);

    PhotogInfoController *controller() const;
    QLineEdit *nameBox() const { return _name; }
    QPushButton *saveButton() const { return _save; }
    ShowcaseTileGrid *memberGrid() const { return _members; }
    QComboBox *provinceBox() const { return _province; }
    QComboBox *cityBox() const { return _city; }

    // The checks of the form; the first failing message, or "".
    QString validate() const;
    void save(std::function<void(bool)> done = {});
    void pickAvatar();
    void pickQrCode();
    void pickLocation();

private:
    // The form's sections, in their order down the page.
    void _addBasicSection(QVBoxLayout *column);
    void _addContactSection(QVBoxLayout *column);
    void _addAddressSection(QVBoxLayout *column);
    void _addMemberSection(QVBoxLayout *column);
    // "取消" and "保存" at the foot, in the dialog form.
    void _addSaveBar(QVBoxLayout *outer);
    void _refresh();
    void _refreshMembers();
    QWidget *_avatarTile();
    QWidget *_qrTile();

    bool _inDialog;
    std::shared_ptr<Lease<PhotogInfoController>> _hold;
    QVBoxLayout *_avatarHost = nullptr;
    QVBoxLayout *_qrHost = nullptr;
    QLineEdit *_name = nullptr;
    QLabel *_nameError = nullptr;
    QPlainTextEdit *_intro = nullptr;
    QLabel *_introError = nullptr;
    QLineEdit *_phone = nullptr;
    QLineEdit *_redBook = nullptr;
    QComboBox *_province = nullptr;
    QComboBox *_city = nullptr;
    QLineEdit *_address = nullptr;
    QLabel *_positionState = nullptr;
    QPushButton *_positionLink = nullptr;
    QPushButton *_save = nullptr;
    QWidget *_saveBar = nullptr;
    QLabel *_memberHint = nullptr;
    ShowcaseTileGrid *_members = nullptr;
    ReadFailedView *_membersFailed = nullptr;
    QString _shownAvatar;
    QString _shownQr;
    QStringList _shownMembers;
};

// "选择位置": the places the map search found for the address.
class PhotogLocationDialog : public QWidget
{
    Q_OBJECT
public:
    PhotogLocationDialog(const QString &province, const QString &city, const QString &address,
                         std::optional<Location> position, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, const QString &province, const QString &city, const QString &address,
                             std::optional<Location> position, std::function<void(std::optional<Location>)> chosen);

    const QList<LbsLocation> &results() const { return _results; }
    const std::optional<Location> &selected() const { return _selected; }
    void select(int row);

signals:
    void confirmed(std::optional<Location> position);

private:
    // Searches the places of the address; a failed search shows the failed
    // state with "重新加载".
    void _load();
    void _rebuild();

    QList<LbsLocation> _results;
    std::optional<Location> _selected;
    QString _province;
    QString _city;
    QString _address;
    QWidget *_scroll = nullptr;
    ReadFailedView *_failed = nullptr;
    QVBoxLayout *_rows = nullptr;
    QList<QRadioButton *> _radios;
};

// "编辑成员介绍": one member's photo, nickname, job title and introduction.
// "保存" puts a new photo first and then answers the map {"key", "name",
// "title", "intro"} to `save`, which reports whether the member was saved:
// the dialog closes on success only, so a failed put or save keeps it open
// as it is.
class MemberEditDialog : public QWidget
{
    Q_OBJECT
public:
    explicit MemberEditDialog(std::optional<HomeMember> member, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, std::optional<HomeMember> member,
                             std::function<void(const QMap<QString, QString> &, std::function<void(bool)>)> save);

    void setPhoto(const QByteArray &jpeg);
    void pickPhoto();
    // The first failing check's message, or "".
    QString check() const;
    void save();
    QMap<QString, QString> result() const;
    QLineEdit *nameBox() const { return _name; }
    QLineEdit *titleBox() const { return _title; }

signals:
    void saved(const QMap<QString, QString> &map);

private:
    void _refreshPhoto();

    std::optional<HomeMember> _member;
    std::optional<QString> _nameText;
    std::optional<QString> _titleText;
    std::optional<QString> _introText;
    QByteArray _photo;
    std::optional<QString> _photoKey;
    QVBoxLayout *_photoHost = nullptr;
    QLineEdit *_name = nullptr;
    QLineEdit *_title = nullptr;
};

} // namespace vantrel
