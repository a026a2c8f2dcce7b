/*
 * Holds the studio's merchant application while it is filled in: reads it, takes edits, checks
 * them, saves and submits. setField is the usual way into _applyment; it notes the field in
 * _editedSince, so that _takeAnswer can keep it when the answer of an earlier save comes in.
 * saveApplyment runs one save at a time and folds later requests into one follow-up, with
 * _sendSave, _saveEnded and _finishSave as the stages of a round. submitApplyment validates, saves
 * and only then submits by id. recognise fills fields from the text read off a picture.
 */
#include "controller/auth/auth_controller.h"

#include "service/cloud_put.h"
#include "utils/city_list.h"

#include "controller/home/home_controller.h"
#include "platform/registry.h"
#include "service/auth_service.h"
#include "utils/clock.h"
#include "widget/view_util.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include <utility>

namespace vantrel {

namespace {

using AuthMember = std::optional<QString> AuthApplyment::*;

// Ties each field name to its member, so that reading, setting, emptying and merging work by name
// for all 25 fields. A member left out here would read as unset by name, ignore setField, and lose
// an edit made during a save, as _takeAnswer finds fields through this table.
const std::pair<const char *, AuthMember> kAuthFields[] = {
    {"subjectType", &AuthApplyment::subjectType},
    {"licenseCopy", &AuthApplyment::licenseCopy},
    {"licenseNumber", &AuthApplyment::licenseNumber},
    {"merchantName", &AuthApplyment::merchantName},
    {"licenseAddress", &AuthApplyment::licenseAddress},
    {"periodBegin", &AuthApplyment::periodBegin},
    {"periodEnd", &AuthApplyment::periodEnd},
    {"legalPerson", &AuthApplyment::legalPerson},
    {"idCardCopy", &AuthApplyment::idCardCopy},
    {"idCardName", &AuthApplyment::idCardName},
    {"idCardNumber", &AuthApplyment::idCardNumber},
    {"idCardAddress", &AuthApplyment::idCardAddress},
    {"idCardNational", &AuthApplyment::idCardNational},
    {"cardPeriodBegin", &AuthApplyment::cardPeriodBegin},
    {"cardPeriodEnd", &AuthApplyment::cardPeriodEnd},
    {"contactEmail", &AuthApplyment::contactEmail},
    {"merchantShortname", &AuthApplyment::merchantShortname},
    {"servicePhone", &AuthApplyment::servicePhone},
    {"bankAccountType", &AuthApplyment::bankAccountType},
    {"accountNumber", &AuthApplyment::accountNumber},
    {"accountBank", &AuthApplyment::accountBank},
    {"bankAddressCode", &AuthApplyment::bankAddressCode},
    {"bankBranchId", &AuthApplyment::bankBranchId},
    {"accountName", &AuthApplyment::accountName},
    {"bankName", &AuthApplyment::bankName},
};

AuthMember authMember(const QString &name)
{
    for (const auto &[key, member] : kAuthFields)
        if (name == QLatin1String(key))
            return member;
    return nullptr;
}

// The error slot of a field: the two ranges share one each, the bank
// region one for province, city and branch number.
QString authErrorSlot(const QString &field)
{
    if (field == QLatin1String("periodBegin") || field == QLatin1String("periodEnd"))
        return QStringLiteral("period");
    if (field == QLatin1String("cardPeriodBegin") || field == QLatin1String("cardPeriodEnd"))
        return QStringLiteral("cardPeriod");
    if (field == QLatin1String("bankBranchId") || field == QLatin1String("bankAddressCode"))
        return QStringLiteral("bankBranch");
    return field;
}

bool authBlank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

bool authWhole(const char *pattern, const QString &text)
{
    // \A and \z tie the match to the whole text, and the group keeps a pattern's "|" between them.
    // Unlike "$", \z does not let a final line break pass.
    const QRegularExpression expression(QStringLiteral("\\A(?:") + QString::fromUtf8(pattern) + QStringLiteral(")\\z"));
    return expression.match(text).hasMatch();
}

QStringList authFields(const QString &line)
{
    return CityList::fields(line);
}

std::optional<qint64> authDay(const QString &text)
{
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    // Midnight in local time, so days compare as numbers and today does not count as later than
    // now.
    return QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
}

QString authDateFromChinese(const QString &text)
{
    const QDate day = QDate::fromString(text.trimmed(), QStringLiteral("yyyy年MM月dd日"));
    return day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString authDateFromDigits(const QString &text)
{
    if (!authWhole("\\d{8}", text))
        return {};
    // Eight digits need not be a date: "20230230" passes the pattern but is invalid here and gives
    // "".
    const QDate day = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    return day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString authValue(const Json &answer, const char *key)
{
    const auto entry = answer.find(key);
    if (entry == answer.end() || !entry->is_object())
        return {};
    const Json &value = entry->value("value", Json());
    return value.is_string() ? QString::fromStdString(value.get<std::string>()).trimmed() : QString();
}

} // namespace

AuthController::AuthController(QObject *parent) : Controller(parent) {}

AuthController::~AuthController() = default;

AuthController *AuthController::find()
{
    return Registry::shared().find<AuthController>();
}

void AuthController::onInit()
{
    // The region lines have to be in place first: the answer to initData looks up the province and
    // city of the stored code in them.
    loadCities(CityList::assetLines());
    initData();
}

void AuthController::loadCities(const QStringList &lines)
{
    // The raw lines are kept beside the parsed list because they carry the region codes that the
    // lookups by code and by name need.
    _regionLines = lines;
    const CityList cities = CityList::read(lines);
    _provinceList = cities.provinces;
    _provinceCityList = cities.entries;
    emit changed();
}

void AuthController::initData()
{
    if (!_isLoading) {
        _isLoading = true;
        emit changed();
    }
    AuthService().getLastInfo(this, [this](std::optional<AuthApplyment> record, const CallStatus &status) {
        _loadStatus = status;
        if (!status.ok()) {
            // What was shown stays; a first read that failed shows no form.
            _isLoading = false;
            emit changed();
            return;
        }
        // A successful read replaces the whole record, also fields typed since; province, city and
        // city list follow from its code and are derived afresh.
        _applyment = std::move(record);
        _province.reset();
        _city.reset();
        _cityList.clear();
        const QString code = _applyment ? _applyment->bankAddressCode.value_or(QString()) : QString();
        if (!code.isEmpty()) {
            // The first column is the code, the third the province, the fourth the city. A line of
            // three columns therefore restores only the province and its city list, and the first
            // line with the code ends the search.
            for (const QString &line : std::as_const(_regionLines)) {
                const QStringList f = authFields(line);
                if (f.first() != code)
                    continue;
                if (f.size() >= 3) {
                    _province = f[2];
                    for (const QString &entry : std::as_const(_provinceCityList))
                        if (entry.startsWith(*_province + QLatin1Char(',')))
                            _cityList << entry.section(QLatin1Char(','), -1);
                }
                if (f.size() > 3)
                    _city = f[3];
                break;
            }
        }
        _isLoading = false;
        emit changed();
        emit fieldsReplaced();
    });
}

void AuthController::setError(const QString &field, const QString &text)
{
    if (text.isEmpty())
        _errors.remove(field);
    else
        _errors.insert(field, text);
}

void AuthController::clearErrMsg()
{
    _errors.clear();
    emit changed();
}

QStringList AuthController::fieldNames()
{
    QStringList names;
    for (const auto &[key, member] : kAuthFields)
        names << QString::fromLatin1(key);
    return names;
}

std::optional<QString> AuthController::field(const QString &name) const
{
    const AuthMember member = authMember(name);
    return _applyment && member ? (*_applyment).*member : std::nullopt;
}

// Stores the trimmed text, with blank text as unset, and ignores unknown names and applications
// that are no draft. changed() goes out only when an error disappears: setting "periodEnd" clears
// the slot "period". Saving is left to the caller.
void AuthController::setField(const QString &name, const std::optional<QString> &value)
{
    const AuthMember member = authMember(name);
    if (!member || !isDraft())
        return;
    std::optional<QString> trimmed;
    if (value && !value->trimmed().isEmpty())
        trimmed = value->trimmed();
    (*_applyment).*member = trimmed;
    _editedSince.insert(name);
    const QString slot = authErrorSlot(name);
    if (_errors.remove(slot) > 0)
        emit changed();
}

void AuthController::changeMenuIndex(int index)
{
    // validate reads this index as how far the form has come: 0 checks the first group of fields,
    // 1 and 2 add one group each.
    _menuIndex = qBound(0, index, 2);
    emit changed();
}

void AuthController::_lookUpCode(const QString &name)
{
    for (const QString &line : std::as_const(_regionLines)) {
        const QStringList f = authFields(line);
        // The last column is the name of the line's own region; the first line with the name wins.
        if (f.last() == name) {
            setField(QStringLiteral("bankAddressCode"), f.first());
            return;
        }
    }
}

void AuthController::changeProvince(const std::optional<QString> &name)
{
    if (!isDraft())
        return;
    // A city belongs to its province, so the old choice and list go first. The code then becomes
    // the province's own until changeCity replaces it with the city's.
    _province = name;
    _city.reset();
    _cityList.clear();
    if (name) {
        for (const QString &entry : std::as_const(_provinceCityList))
            if (entry.startsWith(*name + QLatin1Char(',')))
                _cityList << entry.section(QLatin1Char(','), -1);
        _lookUpCode(*name);
    }
    // setField clears this slot only when a code was found; here it goes in every case, also when
    // the choice was emptied.
    _errors.remove(QStringLiteral("bankBranch"));
    emit changed();
}

void AuthController::changeCity(const std::optional<QString> &name)
{
    if (!isDraft())
        return;
    _city = name;
    if (name)
        _lookUpCode(*name);
    _errors.remove(QStringLiteral("bankBranch"));
    emit changed();
}

void AuthController::changeSubjectType(const QString &type)
{
    // The first choice of a type starts a new application. Status 0 makes it a draft, which the
    // check below and later edits need.
    if (!_applyment) {
        _applyment = AuthApplyment();
        _applyment->status = 0;
    }
    if (!isDraft())
        return;
    _applyment->subjectType = type;
    _editedSince.insert(QStringLiteral("subjectType"));
    if (type == QLatin1String(kEnterprise))
        _applyment->bankAccountType = QStringLiteral("BANK_ACCOUNT_TYPE_CORPORATE");
    else if (type == QLatin1String(kPersonal))
        _applyment->bankAccountType = QStringLiteral("BANK_ACCOUNT_TYPE_PERSONAL");
    // The members are written directly, without setField, so they have to be marked by hand or a
    // running save's answer would put the old values back.
    _editedSince.insert(QStringLiteral("bankAccountType"));
    emit changed();
    saveApplyment({}, Saving::Pressed);
}

void AuthController::clearSubjectType()
{
    // Emptying an application under review or approved would lose it.
    if (_applyment && _applyment->status != 0)
        return;
    AuthApplyment blank;
    // Keeping the id makes the next save empty the stored draft; without it _sendSave would treat
    // the record as a first save.
    blank.id = _applyment ? _applyment->id : QString();
    blank.status = 0;
    _applyment = blank;
    // All fields count as edited, so the answer of a save still under way cannot bring the emptied
    // values back.
    for (const QString &name : fieldNames())
        _editedSince.insert(name);
    _menuIndex = 0;
    _errors.clear();
    _province.reset();
    _city.reset();
    _cityList.clear();
    emit changed();
    emit fieldsReplaced();
    saveApplyment({}, Saving::Pressed);
}

void AuthController::removeLicenseCopy()
{
    if (!isDraft())
        return;
    // The other fields are filled from this picture in recognise, so they go with it.
    for (const char *name : {"licenseCopy", "licenseNumber", "merchantName", "licenseAddress", "periodBegin", "periodEnd",
                             "legalPerson"})
        setField(QString::fromLatin1(name), std::nullopt);
    for (const char *slot : {"licenseCopy", "licenseNumber", "merchantName", "licenseAddress", "period", "legalPerson"})
        _errors.remove(QString::fromLatin1(slot));
    emit changed();
    emit fieldsReplaced();
    saveApplyment();
}

void AuthController::removeIdCardCopy()
{
    if (!isDraft())
        return;
    for (const char *name : {"idCardCopy", "idCardName", "idCardNumber", "idCardAddress"})
        setField(QString::fromLatin1(name), std::nullopt);
    emit changed();
    emit fieldsReplaced();
    saveApplyment();
}

void AuthController::removeIdCardNational()
{
    if (!isDraft())
        return;
    for (const char *name : {"idCardNational", "cardPeriodBegin", "cardPeriodEnd"})
        setField(QString::fromLatin1(name), std::nullopt);
    emit changed();
    emit fieldsReplaced();
    saveApplyment();
}

bool AuthController::isLicenseNumber(const QString &text)
{
    // Either 2 + 6 + 10 = 18 characters, with six digits in the middle and capitals without I, O,
    // S, V and Z around them, or 15 digits that do not start with 0. Only the shape is checked; no
    // check digit is computed.
    return authWhole("[0-9A-HJ-NPQRTUWXY]{2}\\d{6}[0-9A-HJ-NPQRTUWXY]{10}", text) || authWhole("[1-9]\\d{14}", text);
}

bool AuthController::isIdCardNumber(const QString &text)
{
    return authWhole("[1-9]\\d{5}(18|19|20)?\\d{2}(0[1-9]|1[0-2])(0[1-9]|[12]\\d|3[01])\\d{3}(\\d|X|x)", text);
}

bool AuthController::isEmail(const QString &text)
{
    return authWhole("([A-Za-z0-9_-]+)@([A-Za-z0-9_-]+)\\.([A-Za-z]{2,4})", text);
}

bool AuthController::isShortName(const QString &text)
{
    return authWhole("[\\x{4e00}-\\x{9fa5}a-zA-Z0-9!@#$%^&*()_+\\-=\\[\\]{};:\",<>.?/\\\\|]{2,30}", text);
}

bool AuthController::isServicePhone(const QString &text)
{
    return authWhole("[0-9!@#$%^&*()_+\\-=\\[\\]{};:\",<>.?/\\\\|]{3,20}", text);
}

// Writes error texts into the slots of faulty fields. Errors from before stay in the map, but
// _hasError tells only of this run. The time comes from the caller, so the same record, page and
// time give the same result.
void AuthController::validate(const QDateTime &now)
{
    _hasError = false;
    const auto fail = [this](const char *slot, const char *text) {
        _errors.insert(QString::fromLatin1(slot), QString::fromUtf8(text));
        _hasError = true;
    };
    const auto blank = [this](const char *name) { return authBlank(field(QString::fromLatin1(name))); };
    const auto text = [this](const char *name) { return field(QString::fromLatin1(name)).value_or(QString()).trimmed(); };
    const auto range = [&](const char *begin, const char *end, const char *slot, const char *emptyText) {
        const auto from = authDay(text(begin));
        const bool endless = text(end) == QStringLiteral("长期");
        // The 0 for an open end just marks the end as present; it is not compared with the start.
        const auto to = endless ? std::optional<qint64>(0) : authDay(text(end));
        if (blank(begin) || blank(end) || !from || !to) {
            fail(slot, emptyText);
            return;
        }
        // The start is local midnight, so a period that begins today passes. Start 2024-05-02 with
        // end 2024-05-01 fails the next check, equal days pass it.
        if (*from > now.toMSecsSinceEpoch())
            fail(slot, "开始时间不能大于当前时间");
        if (!endless && *to < *from)
            fail(slot, "开始时间不能大于结束时间");
    };
    if (!_applyment) {
        _hasError = true;
        emit changed();
        return;
    }
    // A personal applicant is not asked for a licence. For others a missing picture is reported
    // alone, since the remaining fields are filled in from it.
    if (_applyment->subjectType != QLatin1String(kPersonal)) {
        if (blank("licenseCopy")) {
            fail("licenseCopy", "请上传营业执照");
        } else {
            if (blank("licenseNumber"))
                fail("licenseNumber", "请填写营业执照注册号");
            else if (!isLicenseNumber(text("licenseNumber")))
                fail("licenseNumber", "营业执照注册号格式不正确");
            if (blank("merchantName"))
                fail("merchantName", "请填写商户名称");
            if (blank("licenseAddress"))
                fail("licenseAddress", "请填写注册地址");
            range("periodBegin", "periodEnd", "period", "请选择营业期限");
            if (blank("legalPerson"))
                fail("legalPerson", "请填写经营者/法人");
        }
    }
    if (blank("idCardCopy")) {
        fail("idCardCopy", "请上传身份证正面照");
    } else {
        if (blank("idCardName"))
            fail("idCardName", "请填写身份证姓名");
        if (blank("idCardNumber"))
            fail("idCardNumber", "请填写身份证号码");
        else if (!isIdCardNumber(text("idCardNumber")))
            fail("idCardNumber", "身份证号码格式不正确");
        if (blank("idCardAddress"))
            fail("idCardAddress", "请填写身份证地址");
    }
    if (blank("idCardNational"))
        fail("idCardNational", "请上传身份证反面照");
    else
        range("cardPeriodBegin", "cardPeriodEnd", "cardPeriod", "请选择身份证期限");
    if (blank("contactEmail"))
        fail("contactEmail", "请填写联系邮箱");
    else if (!isEmail(text("contactEmail")))
        fail("contactEmail", "邮箱格式不正确");
    // Groups not reached yet are left out, so that fields the user has not come to show no errors.
    if (_menuIndex >= 1) {
        if (blank("merchantShortname"))
            fail("merchantShortname", "请填写商户简称");
        else if (!isShortName(text("merchantShortname")))
            fail("merchantShortname", "请填写2-30个中文/字母/数字");
        if (blank("servicePhone"))
            fail("servicePhone", "请填写客服电话");
        else if (!isServicePhone(text("servicePhone")))
            fail("servicePhone", "请填写3~20位数字|连字符");
    }
    if (_menuIndex >= 2) {
        if (blank("bankAccountType"))
            fail("bankAccountType", "请选择账号类型");
        if (blank("accountNumber"))
            fail("accountNumber", "请填写银行账号");
        if (blank("accountBank"))
            fail("accountBank", "请选择开户银行");
        if (!_province || !_city || blank("bankBranchId"))
            fail("bankBranch", "请完善开户支行信息");
    }
    emit changed();
}

// Asks for the record to be saved and later calls done with the ending. With no application done
// runs at once with Refused; otherwise it waits in _waiting for the next round to be sent.
void AuthController::saveApplyment(std::function<void(WriteEnding)> done, Saving saving)
{
    if (!_applyment) {
        if (done)
            done(WriteEnding::Refused);
        return;
    }
    if (done)
        _waiting.append(std::move(done));
    // One pressed request makes the whole combined save a pressed one: a typed and a pressed save
    // folded together go through save(), not saveAsTyped().
    _pressedQueued = _pressedQueued || saving == Saving::Pressed;
    // Requests B and C made while A runs send nothing themselves; when A ends, one save carries
    // the edits of both and answers both.
    if (_saving) {
        // The record as it is when the running save answers goes next.
        _saveQueued = true;
        return;
    }
    _sendSave();
}

QString AuthController::saveNotice() const
{
    return _unsaved ? unsavedText() : QString();
}

void AuthController::_sendSave()
{
    _saving = true;
    _saveQueued = false;
    const Saving saving = std::exchange(_pressedQueued, false) ? Saving::Pressed : Saving::AsTyped;
    // Callbacks are tied to the save that carries their edits: these belong to this one, later
    // ones gather in _waiting for the next. The flags and _editedSince are reset before sending
    // for the same reason.
    _current = std::move(_waiting);
    _waiting.clear();
    _editedSince.clear();
    const bool firstSave = _applyment->id.isEmpty();
    auto ended = [this, firstSave, saving](const Written<AuthApplyment> &written) {
        _saveEnded(written, firstSave, saving);
    };
    if (saving == Saving::Pressed)
        AuthService().save(*_applyment, this, ended);
    else
        AuthService().saveAsTyped(*_applyment, this, ended);
}

void AuthController::_saveEnded(const Written<AuthApplyment> &written, bool firstSave, Saving saving)
{
    // Each ending has to lead to _finishSave, or _saving stays true and later saves are queued
    // without being sent.
    switch (written.ending) {
    case WriteEnding::Done:
        _unsaved = false;
        if (written.value)
            _takeAnswer(*written.value);
        emit changed();
        _finishSave(written.ending);
        return;
    case WriteEnding::Refused:
        // Told by the runner; nothing typed is dropped: the next save sends it.
        _finishSave(written.ending);
        return;
    case WriteEnding::NotArrived:
    case WriteEnding::StillUnknown:
    case WriteEnding::Settled:
        break;
    }
    // A save the user asked for was told by the runner; one the form made as
    // it was filled in is told here, once, until a save is done.
    if (saving == Saving::AsTyped && written.ending != WriteEnding::Settled && !_unsaved) {
        _unsaved = true;
        emit changed();
    }
    // Only a first save that may have reached the backend needs the search below; a record with an
    // id can simply be saved again.
    if (!firstSave || written.ending == WriteEnding::NotArrived) {
        _finishSave(written.ending);
        return;
    }
    // The studio's draft may have been started without its id reaching the
    // form: it is read again, and the form goes on in it (saved once more
    // with its id, as what the form holds now may not have been sent).
    QPointer<AuthController> self(this);
    // _saving stays true during this read, so no other save can start a second draft meanwhile.
    // The callbacks get the ending of the save, whatever the read finds.
    AuthService().getLastInfo(this, [self, ending = written.ending](std::optional<AuthApplyment> latest,
                                                                    const CallStatus &status) {
        if (!self)
            return;
        if (status.ok() && latest && latest->status == 0 && self->_applyment && self->_applyment->id.isEmpty()) {
            self->_applyment->id = latest->id;
            self->_applyment->status = latest->status;
            self->_saveQueued = true;
        }
        self->_finishSave(ending);
    });
}

// Order matters: the finished callbacks are moved out first, as _sendSave refills _current, and
// the queued save starts before they run, so a callback that saves again joins the queue behind
// it.
void AuthController::_finishSave(WriteEnding ending)
{
    _saving = false;
    const QList<std::function<void(WriteEnding)>> finished = std::move(_current);
    _current.clear();
    if (_saveQueued)
        _sendSave();
    for (const auto &done : finished)
        done(ending);
}

// The answer gives the base, with id and status, and fields edited since sending are laid over it:
// sent "12", then typed "123", the answer says "12" and the form keeps "123".
void AuthController::_takeAnswer(const AuthApplyment &answer)
{
    AuthApplyment merged = answer;
    // What was typed while the save was on its way stays.
    for (const QString &name : std::as_const(_editedSince)) {
        const AuthMember member = authMember(name);
        if (member)
            merged.*member = (*_applyment).*member;
    }
    _applyment = merged;
}

// done must not be empty, as it is called unchecked. It gets Refused for a failed check, the
// save's ending if the save fails, else the ending of the submission; if the controller is
// destroyed during the save, it is not called.
void AuthController::submitApplyment(std::function<void(WriteEnding)> done)
{
    // Refused here: nothing is sent.
    if (!_applyment) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("错误："), QStringLiteral("请刷新页面重试"));
        done(WriteEnding::Refused);
        return;
    }
    if (authBlank(_applyment->subjectType)) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("错误："), QStringLiteral("请重新选择主体类型"));
        done(WriteEnding::Refused);
        return;
    }
    validate(Clock::now());
    if (_hasError) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("请完善并正确填写必填信息"));
        done(WriteEnding::Refused);
        return;
    }
    QPointer<AuthController> self(this);
    // The submission sends only the id, so the backend must hold the latest fields first.
    saveApplyment(
        [self, done](WriteEnding saved) {
            if (!self)
                return;
            // The runner told a save that was not done; the form stays.
            if (saved != WriteEnding::Done || !self->_applyment || self->_applyment->id.isEmpty()) {
                // A save that is done but left no id leaves nothing to submit and counts as
                // Refused.
                done(saved == WriteEnding::Done ? WriteEnding::Refused : saved);
                return;
            }
            AuthService().submit(self->_applyment->id, self, [self, done](const Written<AuthApplyment> &written) {
                switch (written.ending) {
                case WriteEnding::Done:
                    if (written.value) {
                        self->_applyment = written.value;
                        emit self->changed();
                    }
                    break;
                case WriteEnding::Settled:
                case WriteEnding::StillUnknown:
                    // Perhaps submitted: the page shows the state the backend holds.
                    self->initData();
                    break;
                case WriteEnding::Refused:
                case WriteEnding::NotArrived:
                    break;
                }
                done(written.ending);
            });
        },
        Saving::Pressed);
}

void AuthController::newApply()
{
    if (!_applyment)
        return;
    AuthService().newApply(_applyment->id, this, [this](const Written<AuthApplyment> &written) {
        switch (written.ending) {
        case WriteEnding::Done:
            if (!written.value)
                return initData();
            _applyment = written.value;
            emit changed();
            emit fieldsReplaced();
            return;
        case WriteEnding::Settled:
        case WriteEnding::StillUnknown:
            // Perhaps renewed: the page shows the application the backend holds.
            initData();
            return;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
            return;
        }
    });
}

QString AuthController::imageKey(qint64 studioId, qint64 ms, const QString &path)
{
    QString suffix;
    // Keeps ASCII letters and digits only, in lower case: studio 7, time 1700000000000 and
    // "Card.JPG" give "image/auth/7-1700000000000.jpg".
    for (const QChar c : QFileInfo(path).suffix())
        if (c.unicode() < 128 && c.isLetterOrNumber())
            suffix += c.toLower();
    return QStringLiteral("image/auth/%1-%2.%3").arg(studioId).arg(ms).arg(suffix);
}

void AuthController::uploadImage(const QString &path, std::function<void(std::optional<QString> key)> done)
{
    const HomeController *home = HomeController::find();
    // A file of exactly the limit is already too large. The studio's id goes into the key, so
    // there is no upload without it. This refusal shows no message; the caller gets an empty
    // result.
    if (QFileInfo(path).size() >= kMaxImageBytes || !home || !home->photog()) {
        done(std::nullopt);
        return;
    }
    const QString key = imageKey(home->photog()->id, Clock::now().toMSecsSinceEpoch(), path);
    const DialogHandle loading = ViewUtil::showLoading();
    CloudPut{_storageSetup, key}.file(path, this, [loading, done](std::optional<QString> stored) {
        ViewUtil::hideLoading(loading);
        if (!stored)
            ViewUtil::showGlobalInfoBar(QStringLiteral("图片上传失败"));
        done(stored);
    });
}

std::optional<AuthController::License> AuthController::readLicense(const std::optional<Json> &answer)
{
    if (!answer || !answer->is_object() || !answer->value("has_head", Json()).is_boolean() || !(*answer)["has_head"].get<bool>())
        return std::nullopt;
    License l;
    l.creditCode = authValue(*answer, "credit_code");
    l.name = authValue(*answer, "name");
    l.address = authValue(*answer, "address");
    l.legalPerson = authValue(*answer, "legal_representative");
    // Without a term the licence runs from its founding date with no end. Otherwise
    // "2015年03月05日至2035年03月04日" is split at "至" into 2015-03-05 and 2035-03-04.
    const QString term = authValue(*answer, "operation_term");
    if (term.isEmpty()) {
        l.periodBegin = authDateFromChinese(authValue(*answer, "found_date"));
        l.periodEnd = QStringLiteral("长期");
    } else {
        const QStringList parts = term.split(QRegularExpression(QStringLiteral("\\s*至\\s*")));
        if (parts.size() != 2)
            return std::nullopt;
        l.periodBegin = authDateFromChinese(parts.first());
        l.periodEnd = parts.last() == QStringLiteral("长期") ? QStringLiteral("长期") : authDateFromChinese(parts.last());
    }
    if (l.periodBegin.isEmpty() || l.periodEnd.isEmpty())
        return std::nullopt;
    return l;
}

std::optional<AuthController::CardFront> AuthController::readCardFront(const std::optional<Json> &answer)
{
    if (!answer || !answer->is_object())
        return std::nullopt;
    const auto text = [&](const char *key) {
        const Json &v = answer->value(key, Json());
        return v.is_string() ? QString::fromStdString(v.get<std::string>()).trimmed() : QString();
    };
    CardFront card{text("idno"), text("name"), text("address")};
    // Only the number is required; a missing name or address comes back as "" and setField leaves
    // that field unset.
    if (card.number.isEmpty())
        return std::nullopt;
    return card;
}

std::optional<std::pair<QString, QString>> AuthController::readValidThru(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('-'));
    if (parts.size() != 2)
        return std::nullopt;
    // "20150305-20350305" gives 2015-03-05 and 2035-03-05. The order of the two is not compared
    // here but in validate.
    const QString begin = authDateFromDigits(parts[0]);
    const QString end = parts[1] == QStringLiteral("长期") ? parts[1] : authDateFromDigits(parts[1]);
    if (begin.isEmpty() || end.isEmpty())
        return std::nullopt;
    return std::pair{begin, end};
}

// kind picks the picture: 0 the licence, 1 the card's front, 2 its back. It indexes the arrays
// below unchecked, so other values are not allowed.
void AuthController::recognise(int kind)
{
    const char *const images[] = {"licenseCopy", "idCardCopy", "idCardNational"};
    const char *const unreadable[] = {"无法识别的营业执照", "无法识别的身份证正面照", "无法识别的身份证反面照"};
    const QString image = field(QString::fromLatin1(images[kind])).value_or(QString());
    if (image.isEmpty())
        return;
    _errors.remove(QString::fromLatin1(images[kind]));
    emit changed();
    const DialogHandle loading = ViewUtil::showLoading(kind == 0 ? QStringLiteral("正在识别营业执照...")
                                                                 : QStringLiteral("正在识别身份证..."));
    QPointer<AuthController> self(this);
    const auto finish = [self, kind, loading, unreadable](const std::optional<Json> &answer) {
        // Closed before the checks, so the indicator goes away even if the controller is gone or
        // the record is no longer a draft.
        ViewUtil::hideLoading(loading);
        if (!self || !self->isDraft())
            return;
        bool read = false;
        if (kind == 0) {
            if (const auto l = readLicense(answer)) {
                // What is read overwrites what was in the fields; a part the answer lacks arrives
                // as "" and empties its field.
                self->setField(QStringLiteral("licenseNumber"), l->creditCode);
                self->setField(QStringLiteral("merchantName"), l->name);
                self->setField(QStringLiteral("licenseAddress"), l->address);
                self->setField(QStringLiteral("legalPerson"), l->legalPerson);
                self->setField(QStringLiteral("periodBegin"), l->periodBegin);
                self->setField(QStringLiteral("periodEnd"), l->periodEnd);
                read = true;
            }
        } else if (kind == 1) {
            if (const auto card = readCardFront(answer)) {
                self->setField(QStringLiteral("idCardNumber"), card->number);
                self->setField(QStringLiteral("idCardName"), card->name);
                self->setField(QStringLiteral("idCardAddress"), card->address);
                read = true;
            }
        } else {
            const Json thru = answer && answer->is_object() ? answer->value("validthru", Json()) : Json();
            if (const auto range = thru.is_string() ? readValidThru(QString::fromStdString(thru.get<std::string>()))
                                                    : std::nullopt) {
                self->setField(QStringLiteral("cardPeriodBegin"), range->first);
                self->setField(QStringLiteral("cardPeriodEnd"), range->second);
                read = true;
            }
        }
        if (!read) {
            // The picture stays; its fields are typed by hand.
            self->setError(QString::fromLatin1(kind == 0 ? "licenseCopy" : kind == 1 ? "idCardCopy" : "idCardNational"),
                           QString::fromUtf8(unreadable[kind]));
            emit self->changed();
            return;
        }
        emit self->changed();
        emit self->fieldsReplaced();
        self->saveApplyment();
    };
    // The status is not looked at: a call without an answer ends with the unreadable text. Both
    // card sides use the same call, and finish tells them apart by kind.
    if (kind == 0)
        AuthService().getOcrLicense(image, this, [finish](std::optional<Json> answer, const CallStatus &) { finish(answer); });
    else
        AuthService().getOcrCard(image, this, [finish](std::optional<Json> answer, const CallStatus &) { finish(answer); });
}

} // namespace vantrel
