/*
 * Edits the studio's profile and its member tiles. The profile fields are copied from the account,
 * changed in place and sent back as one full update; uploaded pictures add their keys to it.
 * Members are written one at a time, and the member event then makes the list load again. Several
 * holders can share one controller through a common lease, and a count of open forms decides
 * whether a cropped avatar is saved at once.
 */
#include "controller/photog_home/photog_info_controller.h"

#include "controller/home/home_controller.h"
#include "controller/photog_home/showcase_rules.h"
#include "platform/event_bus.h"
#include "service/home_member_service.h"
#include "service/photog_service.h"
#include "utils/city_list.h"
#include "utils/clock.h"
#include "widget/done_bar.h"
#include "widget/view_util.h"


namespace vantrel {

namespace {

// Only a weak reference is kept here, so this static never prolongs the controller's life.
std::weak_ptr<Lease<PhotogInfoController>> &photogInfoHold()
{
    static std::weak_ptr<Lease<PhotogInfoController>> hold;
    return hold;
}

// A blank member that stands at position 0 of the tiles, before the real ones.
HomeMember photogInfoAddEntry()
{
    return HomeMember{};
}

} // namespace

PhotogInfoController::PhotogInfoController(QObject *parent) : Controller(parent) {}

PhotogInfoController::~PhotogInfoController() = default;

PhotogInfoController *PhotogInfoController::find()
{
    return Registry::shared().find<PhotogInfoController>();
}

// Hands out the lease already in use while someone holds it, else a new one. The caller has to
// keep the returned pointer, since nothing here does.
std::shared_ptr<Lease<PhotogInfoController>> PhotogInfoController::acquire()
{
    if (auto held = photogInfoHold().lock(); held && held->isHeld())
        return held;
    auto lease = std::make_shared<Lease<PhotogInfoController>>(Registry::shared().leaseNew<PhotogInfoController>());
    photogInfoHold() = lease;
    return lease;
}

void PhotogInfoController::onInit()
{
    // The fields are filled before the members are requested, and the event is subscribed first,
    // so a member change during the first read starts another.
    _seedFromAccount();
    // Every member write touches it, also one whose answer was lost.
    bus().on(Events::homeMembersChanged, [this](const QVariant &) { loadMemberList(); }, this);
    loadMemberList();
}

void PhotogInfoController::_seedFromAccount()
{
    const HomeController *home = HomeController::find();
    if (home && home->photog()) {
        const Photog &p = *home->photog();
        nickname = p.nickname;
        intro = p.intro;
        contactNum = p.contactNum;
        address = p.address;
        redBookId = p.redBookId;
        // The raw text is kept beside the parsed position, so a text that gives no position can
        // still be sent back unchanged.
        _storedLocation = p.location;
        if (p.location)
            location = ShowcaseRules::parsePosition(*p.location);
        // Province and city are seeded together with the rest, so that a
        // save made before anything else keeps both.
        _province = p.province;
        _city = p.cityNew;
    }
    const CityList &cities = CityList::shared();
    _provinces = cities.provinces;
    if (_province)
        _cityOptions = cities.citiesOf(*_province);
}

void PhotogInfoController::changeProvince(const QString &name, bool isInit)
{
    _province = name;
    // The old city belongs to the old province, so it goes and the options are replaced. With
    // isInit the view is refreshed but the profile does not count as edited.
    _city.reset();
    _cityOptions = CityList::shared().citiesOf(name);
    if (isInit)
        emit changed();
    else
        markChanged();
}

void PhotogInfoController::changeCity(const QString &name)
{
    _city = name;
    markChanged();
}

void PhotogInfoController::setLocation(const Location &position)
{
    location = position;
    markChanged();
}

void PhotogInfoController::markChanged()
{
    _changed = true;
    emit changed();
}

QString PhotogInfoController::locationText() const
{
    if (location)
        return ShowcaseRules::positionText(*location);
    return _storedLocation.value_or(QString());
}

// Sends every text field, not just the edited ones, so the fields must hold the account's values
// beforehand. A missing province, city, address or id goes out as empty text, while the avatar and
// QR code keys stay unset unless a picture was uploaded. No bar is shown here; that is left to the
// caller.
void PhotogInfoController::save(Ended done)
{
    PhotogService::ProfileUpdate update;
    update.nickname = nickname;
    update.avatar = _avatarKey;
    update.intro = intro;
    update.province = _province.value_or(QString());
    update.cityNew = _city.value_or(QString());
    update.address = address.value_or(QString());
    update.location = locationText();
    update.contactNum = contactNum;
    update.wxQrCode = _qrCodeKey;
    update.redBookId = redBookId.value_or(QString());
    // The account is read again after it ("photogUpdated"), whatever the
    // ending: every screen that shows it follows the backend.
    PhotogService().updateInfo(update, this, [this, done](const Written<NoData> &written) {
        if (carriedOut(written.ending)) {
            _changed = false;
            emit changed();
        }
        if (done)
            done(written.ending);
    });
}

void PhotogInfoController::uploadAvatar(const QByteArray &jpeg, Finished done)
{
    const DialogHandle loading = ViewUtil::showLoading();
    // The cropped bytes stay in memory; no file is written for them.
    const QString key = ShowcaseRules::objectKey(QStringLiteral("image/avatar/"), ShowcaseRules::studioId(),
                                                 Clock::now().toMSecsSinceEpoch(), QStringLiteral("jpg"));
    ShowcaseRules::put(this, key, jpeg, [this, jpeg, loading, done](std::optional<QString> stored) {
        ViewUtil::hideLoading(loading);
        if (!stored) {
            ViewUtil::showGlobalInfoBar(QStringLiteral("上传失败"));
        } else {
            _avatarKey = stored;
            // The bytes are kept with the key, so the new picture can be shown from memory.
            _avatarBytes = jpeg;
            markChanged();
        }
        if (done)
            done(stored.has_value());
    });
}

// Uploads the avatar, then either leaves it to an open form or saves it straight away. With a form
// open the key just waits as an unsaved change, and the result tells only whether the upload
// worked.
void PhotogInfoController::takeCroppedAvatar(const QByteArray &jpeg, Finished done)
{
    uploadAvatar(jpeg, [this, done](bool ok) {
        if (!ok || _openForms > 0) {
            if (done)
                done(ok);
            return;
        }
        // The save sends the whole profile, so the fields are first taken from the account again;
        // otherwise leftover edits would go out with the avatar. The uploaded key is not touched
        // by this.
        _seedFromAccount();
        save([done](WriteEnding ending) {
            const bool saved = DoneBar::tell(ending, QStringLiteral("已保存"));
            if (done)
                done(saved);
        });
    });
}

void PhotogInfoController::uploadQrCode(const QString &file, Finished done)
{
    const DialogHandle loading = ViewUtil::showLoading();
    const QString key = ShowcaseRules::objectKey(QStringLiteral("image/wxqr/"), ShowcaseRules::studioId(),
                                                 Clock::now().toMSecsSinceEpoch(), ShowcaseRules::extensionOf(file));
    // The key and bytes change only when the put succeeds; after a failure the earlier picked code
    // stays and its error text is shown.
    ShowcaseRules::compressAndPut(this, file, ShowcaseRules::kQrCodePixels, key, [this, loading, done](const ShowcaseRules::PutPicture &put) {
        ViewUtil::hideLoading(loading);
        if (!put.key) {
            ViewUtil::showGlobalInfoBar(put.error);
        } else {
            _qrCodeKey = put.key;
            _qrCodeBytes = put.jpeg;
            markChanged();
        }
        if (done)
            done(put.key.has_value());
    });
}

void PhotogInfoController::loadMemberList(std::function<void()> done)
{
    // Reads can overlap, for example after two quick writes. With reads 4 and 5 out, only the
    // answer to 5 may change the list, whichever comes first.
    const quint64 generation = ++_memberGeneration;
    HomeMemberService().getList(this, [this, generation, done](QList<HomeMember> list, const CallStatus &status) {
        if (generation == _memberGeneration) {
            _memberStatus = status;
            if (!status.ok()) {
                // The members shown stay; with none read, the tiles give
                // way to the failed state.
                emit membersFailed(status);
            } else {
                // The blank entry is put back on each good read, which keeps real members at
                // positions from 1.
                list.prepend(photogInfoAddEntry());
                _members = std::move(list);
                _membersLoaded = true;
            }
            emit changed();
        }
        // Called for an outdated answer too, so a waiting caller is released in any case.
        if (done)
            done();
    });
}

void PhotogInfoController::saveMember(const QMap<QString, QString> &map, std::optional<qint64> id, Ended done)
{
    // Tells a missing key from an empty value: intro or key absent from the map goes out as unset,
    // while an empty text is sent as such. Name and title have no such distinction.
    const auto optional = [&map](const QString &key) {
        return map.contains(key) ? std::optional<QString>(map.value(key)) : std::nullopt;
    };
    HomeMemberService().save(id, optional(QStringLiteral("intro")), optional(QStringLiteral("key")),
                             map.value(QStringLiteral("name")), map.value(QStringLiteral("title")), this,
                             [done](const Written<HomeMember> &written) {
                                 DoneBar::tell(written.ending, QStringLiteral("已保存"));
                                 if (done)
                                     done(written.ending);
                             });
}

void PhotogInfoController::removeMember(qint64 id, Ended done)
{
    // The tile is not taken out here; it disappears when the reload brings the shorter list.
    HomeMemberService().remove(id, this, [done](const Written<NoData> &written) {
        DoneBar::tell(written.ending, QStringLiteral("已删除"));
        if (done)
            done(written.ending);
    });
}

// Positions count the blank entry at 0. A move outside the list is answered as refused without a
// request.
void PhotogInfoController::reorderMember(int from, int to, Ended done)
{
    if (!ShowcaseRules::movable(from, to) || from >= _members.size() || to >= _members.size()) {
        if (done)
            done(WriteEnding::Refused);
        return;
    }
    // The ids are read before sending because the list may be replaced by the time the answer
    // comes.
    const qint64 oldId = _members[from].id;
    const qint64 newId = _members[to].id;
    // The number rises when a read starts, so a reload still under way also takes over from the
    // local move. The sizes are tested again because a read begun before this call can replace the
    // list without changing the number.
    const quint64 generation = _memberGeneration;
    HomeMemberService().reorder(oldId, newId, this, [this, done, from, to, generation](const Written<NoData> &written) {
        // The tiles move at once; the read the move touches follows. A
        // reload that answered meanwhile holds the order already.
        if (written.ending == WriteEnding::Done && generation == _memberGeneration && from < _members.size()
            && to < _members.size()) {
            // The tile is taken out and put in at its target: with blank, A, B, C, a move from 1
            // to 3 gives blank, B, C, A.
            _members.move(from, to);
            emit changed();
        }
        if (done)
            done(written.ending);
    });
}

} // namespace vantrel
