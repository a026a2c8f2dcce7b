/*
 * Converts the signed-in account between JSON and `Photog`. Reading goes key by key through one
 * `JsonReader`, whose method names the kind expected of each value, and the nested wallet and
 * staff records are read by their own types. Writing chains the members into a `JsonWriter` under
 * the same key names. The two directions differ on purpose: the session token is read but not
 * written.
 */
#include "model/photog.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

namespace vantrel {

Photog Photog::fromJson(const Json &json)
{
    const JsonReader r(json);
    Photog p;
    p.id = r.integer("id");
    p.sessionToken = r.optText("sessionToken");
    p.mobileNum = r.shortText("mobileNum");
    p.mobileNumPrefix = r.optText("mobileNumPrefix");
    r.optText("password"); // checked, never kept
    p.avatar = r.text("avatar");
    p.nickname = r.shortText("nickname");
    p.gender = r.optInteger("gender");
    p.type = r.optInteger("type");
    p.province = r.optText("province");
    p.city = r.optText("city");
    p.cityNew = r.optText("cityNew");
    p.address = r.optText("address");
    p.location = r.optText("location");
    p.redBookId = r.optText("redBookId");
    p.years = r.optInteger("years");
    p.intro = r.optText("intro");
    p.contactNum = r.optShortText("contactNum");
    // The fallback equals the member's initial value, so an account built from JSON without this
    // switch and a default-constructed one agree. The same holds for `showWxQrCode`.
    p.showContactNum = r.integerOr("showContactNum", 1);
    p.wxQrCode = r.optText("wxQrCode");
    p.showWxQrCode = r.integerOr("showWxQrCode", 1);
    p.infoCover = r.text("infoCover");
    p.platform = r.text("platform");
    p.storage = r.nonNegative("storage");
    p.storageUsed = r.nonNegative("storageUsed");
    p.lastUpdateTime = r.intOrText("lastUpdateTime");
    p.createTime = r.intOrText("createTime");
    p.wallet = r.record<Wallet>("wallet");
    p.staff = r.optRecord<Staff>("staff");
    return p;
}

// A member added to `fromJson` must be added here under the same key, or it is lost from the
// stored copy. Secrets stay out: `sessionToken` has to be set separately after a stored account is
// read back.
Json Photog::toJson() const
{
    return JsonWriter()
        .add("id", id)
        .add("mobileNum", mobileNum)
        .add("mobileNumPrefix", mobileNumPrefix)
        .add("avatar", avatar)
        .add("nickname", nickname)
        .add("gender", gender)
        .add("type", type)
        .add("province", province)
        .add("city", city)
        .add("cityNew", cityNew)
        .add("address", address)
        .add("location", location)
        .add("redBookId", redBookId)
        .add("years", years)
        .add("intro", intro)
        .add("contactNum", contactNum)
        .add("showContactNum", showContactNum)
        .add("wxQrCode", wxQrCode)
        .add("showWxQrCode", showWxQrCode)
        .add("infoCover", infoCover)
        .add("platform", platform)
        .add("storage", storage)
        .add("storageUsed", storageUsed)
        .add("lastUpdateTime", lastUpdateTime)
        .add("createTime", createTime)
        .add("wallet", wallet)
        .add("staff", staff)
        .take();
}

} // namespace vantrel
