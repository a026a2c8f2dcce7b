#pragma once

#include "model/auth_applyment.h"
#include "model/json.h"
#include "platform/controller.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vantrel {

class Storage;

// The merchant application being filled in: the latest record, the form's
// step, the bank region table and one error text per checked field.
//
// Saves go one at a time. A save asked for while one is on its way waits
// and goes after it with the record as it is then (so two quick first
// saves make one application: the second carries the id the first got).
// An answer takes the backend's `id`, `status`, `reviewMessage` and
// `wxInfo`, and the fields that were not edited since that save left;
// a save not carried out keeps everything typed. A first save whose
// answer was lost reads the studio's draft again for its id before the
// next save goes, so the form never starts a second application.
//
// The saves are declared writes (AuthService): one the user asks for
// ("保存草稿", the subject type, before "提交审核") waits behind the shared
// loading dialog; the saves the form makes as it is filled in show no wait,
// and a lost answer of theirs is told once, by the form (`saveNotice`).
class AuthController : public Controller
{
    Q_OBJECT
public:
    static constexpr const char *kPersonal = "SUBJECT_TYPE_PERSONAL";
    static constexpr const char *kIndividual = "SUBJECT_TYPE_INDIVIDUAL";
    static constexpr const char *kEnterprise = "SUBJECT_TYPE_ENTERPRISE";
    static constexpr qint64 kMaxImageBytes = 2048000;

    explicit AuthController(QObject *parent = nullptr);
    ~AuthController() override;

    static AuthController *find();

    void onInit() override;

    // The region table's lines ("code,name,province[,city[,district]]").
    void loadCities(const QStringList &lines);
    void initData();

    const std::optional<AuthApplyment> &applyment() const { return _applyment; }
    bool isLoading() const { return _isLoading; }
    // How the last read of the application went. After a failed one there is
    // nothing to show and nothing to start from: the page offers to read again.
    const CallStatus &loadStatus() const { return _loadStatus; }
    int menuIndex() const { return _menuIndex; }
    bool hasError() const { return _hasError; }
    bool isDraft() const { return _applyment && _applyment->status == 0; }
    const QStringList &provinceList() const { return _provinceList; }
    const QStringList &cityList() const { return _cityList; }
    const std::optional<QString> &province() const { return _province; }
    const std::optional<QString> &city() const { return _city; }

    // The error text of a field ("licenseCopy", "period", "cardPeriod",
    // "bankBranch", or a record field's name); empty when none.
    QString errorOf(const QString &field) const { return _errors.value(field); }
    void setError(const QString &field, const QString &text);
    void clearErrMsg();

    // A record field by its name; setting one trims it (an empty text
    // becomes absent), clears its error and marks it edited. Only a draft
    // changes.
    std::optional<QString> field(const QString &name) const;
    void setField(const QString &name, const std::optional<QString> &value);
    static QStringList fieldNames();

    void changeMenuIndex(int index);
    void changeProvince(const std::optional<QString> &name);
    void changeCity(const std::optional<QString> &name);
    void changeSubjectType(const QString &type);
    // Only a draft goes back to the choice of subject type.
    void clearSubjectType();
    void removeLicenseCopy();
    void removeIdCardCopy();
    void removeIdCardNational();

    // The rules of the steps up to `menuIndex`, against `now`.
    void validate(const QDateTime &now = QDateTime::currentDateTime());
    enum class Saving {
        AsTyped, // the form saves what was filled in
        Pressed, // the user asked for it
    };
    // `done` gets the ending of the save that carried this request.
    void saveApplyment(std::function<void(WriteEnding)> done = {}, Saving saving = Saving::AsTyped);
    // Saves, then submits; `done` gets the submission's ending (or the
    // save's, when that was not done).
    void submitApplyment(std::function<void(WriteEnding)> done);
    void newApply();
    bool isSaving() const { return _saving; }
    // What the form says after a save made as it was filled in whose answer
    // was lost; empty once a save is done.
    QString saveNotice() const;
    static QString unsavedText() { return QStringLiteral("网络异常，最近的修改可能未保存，请点击「保存草稿」"); }

    // Puts the image (size checked first) and answers its object key, or
    // no value when it could not be stored.
    void uploadImage(const QString &path, std::function<void(std::optional<QString> key)> done);
    void setStorageSetup(std::function<void(Storage &)> setup) { _storageSetup = std::move(setup); }
    static QString imageKey(qint64 studioId, qint64 ms, const QString &path);

    // Recognition answers, checked before use; no value for an answer
    // that is not of the expected form.
    struct License
    {
        QString creditCode, name, address, legalPerson, periodBegin, periodEnd;
    };
    struct CardFront
    {
        QString number, name, address;
    };
    static std::optional<License> readLicense(const std::optional<Json> &answer);
    static std::optional<CardFront> readCardFront(const std::optional<Json> &answer);
    // "yyyyMMdd-yyyyMMdd" or "yyyyMMdd-长期" as (begin, end) in "yyyy-MM-dd".
    static std::optional<std::pair<QString, QString>> readValidThru(const QString &text);
    // Runs the recognition of an uploaded image and fills the fields, or
    // sets "无法识别…"; kind 0 licence, 1 portrait side, 2 emblem side.
    void recognise(int kind);

    // The checks of the form, whole text.
    static bool isLicenseNumber(const QString &text);
    static bool isIdCardNumber(const QString &text);
    static bool isEmail(const QString &text);
    static bool isShortName(const QString &text);
    static bool isServicePhone(const QString &text);

signals:
    void changed();
    // Recognition or a removal changed fields the boxes show.
    void fieldsReplaced();

private:
    void _sendSave();
    void _saveEnded(const Written<AuthApplyment> &written, bool firstSave, Saving saving);
    void _finishSave(WriteEnding ending);
    void _takeAnswer(const AuthApplyment &answer);
    void _lookUpCode(const QString &name);

    std::optional<AuthApplyment> _applyment;
    bool _isLoading = true;
    CallStatus _loadStatus;
    int _menuIndex = 0;
    bool _hasError = false;
    QMap<QString, QString> _errors;
    QStringList _regionLines;
    QStringList _provinceList;
    QStringList _provinceCityList;
    QStringList _cityList;
    std::optional<QString> _province;
    std::optional<QString> _city;
    bool _saving = false;
    bool _saveQueued = false;
    bool _pressedQueued = false;
    bool _unsaved = false;
    QSet<QString> _editedSince;
    QList<std::function<void(WriteEnding)>> _waiting;
    QList<std::function<void(WriteEnding)>> _current;
    std::function<void(Storage &)> _storageSetup;
};

} // namespace vantrel
