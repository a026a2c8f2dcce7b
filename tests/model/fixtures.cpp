/*
 * Builds the sample JSON records that the model tests read, one function per record shape. Larger
 * samples are put together from smaller ones, so a change to a shared piece such as the staff or
 * customer sample reaches each record that embeds it. Functions return a new Json by value, which
 * lets a test alter its copy through with() and without(). At the end, everyReader() pairs samples
 * with the fromJson of their record type, so that one test can run over the whole list.
 */
#include "fixtures.h"

#include "model/auth_applyment.h"
#include "model/back_music.h"
#include "model/combo.h"
#include "model/combo_setting.h"
#include "model/combo_sku.h"
#include "model/combo_spec.h"
#include "model/customer.h"
#include "model/customer_consume_record.h"
#include "model/customer_summary.h"
#include "model/home_case.h"
#include "model/home_member.h"
#include "model/home_swiper.h"
#include "model/home_template.h"
#include "model/lbs_location.h"
#include "model/mobile_num_prefix.h"
#include "model/my_storage_pack.h"
#include "model/notice.h"
#include "model/permission.h"
#include "model/photo_combo.h"
#include "model/photo_draft.h"
#include "model/photo_draft_folder.h"
#include "model/photo_draft_has_tags.h"
#include "model/photo_final.h"
#include "model/photo_port.h"
#include "model/photo_trailer.h"
#include "model/photog.h"
#include "model/photog_home.h"
#include "model/photog_mp.h"
#include "model/photog_simple.h"
#include "model/plan.h"
#include "model/portfolio.h"
#include "model/portfolio_setting.h"
#include "model/project.h"
#include "model/project_group.h"
#include "model/project_log.h"
#include "model/project_optional.h"
#include "model/project_order.h"
#include "model/project_order_optional.h"
#include "model/project_setting.h"
#include "model/reservation.h"
#include "model/role.h"
#include "model/schedule_day.h"
#include "model/schedule_setting.h"
#include "model/source_customer.h"
#include "model/status_count.h"
#include "model/teaching_video.h"
#include "model/user_footprint.h"
#include "model/user_project.h"
#include "model/version.h"
#include "model/ws_message.h"

namespace vantrel::test {

namespace {

// Takes raw string text, so the samples can be written as plain JSON. Malformed text makes
// Json::parse throw, which shows up in the test that asked for the sample.
Json parsed(const char *text)
{
    return Json::parse(text);
}

} // namespace

// Embedded as "staff" in projects, groups, logs and orders. Its id 7 is also that of staffJson()
// and of one plan participant.
Json staffSimpleJson()
{
    return parsed(R"({"id": 7, "mobileNum": "13800000007", "avatar": "https://cdn/a7.png", "nickname": "小李"})");
}

Json staffJson()
{
    return parsed(R"({"id": 7, "gid": 100, "mobileNum": "13800000007", "mobileNumPrefix": "86",
        "avatar": "https://cdn/a7.png", "nickname": "小李", "roles": "摄影师,修图师",
        "lastUpdateTime": 1700000000000, "createTime": 1600000000000})");
}

// The amounts agree with each other: withdraw 50000, balance 120000 and balanceFroze 29000 add up
// to the income of 199000. Change them together.
Json walletJson()
{
    return parsed(R"({"photogId": 100, "rate": 6, "subMchid": "1600001", "account": "wx-acc", "name": "王",
        "accountAlipay": "ali@x", "nameAlipay": "王五", "income": 199000, "withdraw": 50000, "balance": 120000,
        "balanceFroze": 29000})");
}

Json photogJson()
{
    Json json = parsed(R"({"id": 100, "sessionToken": "tok-secret", "mobileNum": "13900000000",
        "mobileNumPrefix": "86", "password": "pw-secret", "avatar": "https://cdn/s.png", "nickname": "光影工作室",
        "gender": 1, "type": 2, "province": "浙江省", "city": "杭州", "cityNew": "杭州市", "address": "西湖路1号",
        "location": "30.25,120.16", "redBookId": "rb1", "years": 5, "intro": "十年老店", "contactNum": "0571-1",
        "showContactNum": 0, "wxQrCode": "https://cdn/qr.png", "showWxQrCode": 0, "infoCover": "https://cdn/c.png",
        "platform": "mac", "storage": 104857600, "storageUsed": 2048, "lastUpdateTime": 1700000000000,
        "createTime": 1600000000000})");
    // The nested records are added after parsing and so come last in key order. Their photogId and
    // gid both repeat this record's id, 100.
    json["wallet"] = walletJson();
    json["staff"] = staffJson();
    return json;
}

Json photogSimpleJson()
{
    return parsed(R"({"id": 100, "avatar": "https://cdn/s.png", "nickname": "光影工作室", "mobileNum": "139"})");
}

// Keep the id as the first key: the diagnostic text test looks for {"id":55, at the start of the
// printed source user.
Json userJson()
{
    return parsed(R"({"id": 55, "avatar": "https://cdn/u.png", "nickname": "小王", "gender": 2,
        "mobileNum": "13700000000"})");
}

// A short form of the project that is embedded in orders and drafts. Its groupId 9 is the id that
// projectGroupJson() carries.
Json projectSimpleJson()
{
    return parsed(R"({"id": 1, "title": "婚纱照", "cover": "https://cdn/p.png", "status": 2, "statusRemoved": 0,
        "groupId": 9})");
}

namespace {

// The settings keys that projects, groups and presets share.
Json pickingKeys()
{
    // The second entry in tagsNew has no count, so both shapes of a tag reach the readers. Both
    // names also turn up in the tags text of photoDraftJson().
    Json json = parsed(R"({"watermark": "https://cdn/w.png", "statusCapture": 1, "statusRemark": 1,
        "tagsNew": [{"name": "放大", "count": 3}, {"name": "修瑕"}], "statusTags": 1, "basicServiceNum": 20,
        "packMultiple": 0, "addServiceType": 3, "addServicePrice": "150.0,10-0-9900-A-12900-1-#x#",
        "downEnable": 1, "negativeDnWay": 2, "negativeDnLimit": 3, "negativeDnCount": 5,
        "negativeDnPhotoPrice": 500, "music": "https://cdn/m.mp3", "negativePwd": "8888", "negativePrice": 9900,
        "finalPrice": 0, "negativeDnWhichStatus": 3, "finalDnWhichStatus": 5, "limit": 4, "timeLimitCheck": 1,
        "submitWho": 2, "canApplyOwner": 1, "finalContrast": 1})");
    return json;
}

Json projectBaseKeys()
{
    // Times come in both kinds on purpose of coverage: timeLimit and lastUpdateTime are digits in
    // text, createTime is a number. The useTime of the group tag is an object here but plain text
    // in projectGroupTagJson().
    Json json = parsed(R"({"id": 1, "photogId": 100, "title": "婚纱照", "password": "1234",
        "watermarkType": 2, "watermarkOpacity": 60, "negativeDnUrl": "https://pan/x", "status": 3,
        "statusRemoved": 0, "timeLimit": "1700000000000", "lastUpdateTime": "1700000000001",
        "createTime": 1600000000000,
        "groupTags": [{"id": 4, "photogId": 100, "title": "2024", "groupProjectCount": 1,
            "fastProjectCount": 2, "projectCount": 3, "orderNum": 1, "useTime": {"odd": true}}]})");
    json["staff"] = staffSimpleJson();
    // The two sets have no key in common, so this merge only adds. A key put into both would
    // silently take the value from pickingKeys().
    json.update(pickingKeys());
    return json;
}

} // namespace

// The full project, also used for the ProjectOptional reader. Its groupId and the nested
// projectGroup both name group 9, under the same title as projectGroupJson().
Json projectJson()
{
    Json json = projectBaseKeys();
    json.update(parsed(R"({"type": 1, "groupId": 9, "trailerPhotoCount": 2, "draftPhotoCount": 120,
        "draftPhotoSelectCount": 30, "finalPhotoCount": 25, "size": 204800, "cover": "https://cdn/p.png",
        "hasTrailer": 1, "trailerSave": 0, "orderType": 2, "recommendTop": 1, "mode": 1, "statusLocked": 0,
        "statusNegative": 1, "statusFinal": 1, "captureTimes": 0,
        "projectGroup": {"id": 9, "title": "毕业照"}})"));
    return json;
}

Json projectGroupJson()
{
    Json json = projectBaseKeys();
    // update() overwrites keys that are already there, so the base id 1 becomes 9 and the base
    // title is replaced. It has to run after projectBaseKeys() for the group's own values to win.
    json.update(parsed(R"({"id": 9, "title": "毕业照", "cover": "https://cdn/g.png", "projectCount": 40,
        "nameCheckEnter": 1})"));
    return json;
}

Json projectSettingJson()
{
    // Starts from the shared keys alone, not from projectBaseKeys(), because a preset has no
    // password, status or staff in this sample. Its own id and title therefore follow the shared
    // keys in the text.
    Json json = pickingKeys();
    json.update(parsed(R"({"id": 3, "photogId": 100, "title": "默认预设", "watermarkType": 1,
        "watermarkOpacity": 50, "isDefault": 1, "pwdCheck": 1, "timeLimitDays": 7})"));
    return json;
}

// The useTime here is a word, neither a number nor digits in text, so a reader that insists on a
// time would refuse this sample.
Json projectGroupTagJson()
{
    return parsed(R"({"id": 4, "photogId": 100, "title": "2024", "groupProjectCount": 1, "fastProjectCount": 2,
        "projectCount": 3, "orderNum": 1, "useTime": "soon"})");
}

Json projectLogJson()
{
    // The createTime is digits in text here, while projectBaseKeys() has it as a number.
    Json json = parsed(R"({"id": 1, "projectId": 1, "title": "发送选片", "detail": "已发送",
        "createTime": "1700000000000"})");
    json["staff"] = staffSimpleJson();
    return json;
}

Json projectOrderJson()
{
    // Id and type are text although they look like numbers. payTime holds digits in text, while
    // withdrawTime holds text that no number can be read from, so the sample covers both.
    // ProjectOrder and ProjectOrderOptional are read from this same record.
    Json json = parsed(R"({"id": "420000123", "projectId": 1, "amount": 5000, "payWay": 1, "payChannel": 2,
        "subMchid": "1600001", "refundAmount": 0, "status": 1, "payTime": "1700000000000", "statusWithdraw": 1,
        "withdrawTime": "not a number", "type": "1", "addServicePrice": "5-1-5000"})");
    json["project"] = projectSimpleJson();
    json["staff"] = staffSimpleJson();
    return json;
}

Json photoDraftJson()
{
    // The exif value is JSON inside a JSON string. The raw string passes the backslashes on
    // untouched and the JSON parser resolves them, so the field ends up as one text starting with
    // {"Model":"X-T4". Without the backslashes the inner quotes would end the string early and
    // parsing would throw.
    Json json = parsed(R"({"id": 11, "projectId": 1, "folderId": 2, "url": "https://cdn/d-6000x4000-x.jpg",
        "originalName": "IMG_0001.JPG", "size": 2345678,
        "exif": "{\"Model\":\"X-T4\",\"ExposureTime\":\"1/250\",\"FNumber\":\"2.8\",\"ISOSpeedRatings\":\"200\"}",
        "shootingTime": "1700000000000", "isRecommend": 1, "status": 1, "lockStatus": 0, "dnCheck": 0,
        "dnStatus": 0, "score": 4, "remark": "瘦脸", "tags": "放大,修瑕", "uploadTime": 1700000000500,
        "selectTime": "1700000000900"})");
    // Both nested records are needed by more than one reader, since PhotoDraft and
    // PhotoDraftHasTags take this same sample.
    json["selectUser"] = userJson();
    json["project"] = projectSimpleJson();
    return json;
}

// The kinds are swapped against photoDraftJson(): shootingTime is a number here and uploadTime is
// text. The exif is the two-character text {}, not an object, and the original name carries a tag
// name in brackets.
Json photoFinalJson()
{
    return parsed(R"({"id": 12, "projectId": 1, "url": "https://cdn/f-3000x2000-x.jpg",
        "originalName": "IMG_0001_『放大』.JPG", "size": 1200000, "exif": "{}", "shootingTime": 1700000000000,
        "remark": "ok", "uploadTime": "1700000000600"})");
}

// Unlike the draft and final samples, this one has no shootingTime and no remark, and its exif
// text holds a single key.
Json photoTrailerJson()
{
    return parsed(R"({"id": 13, "projectId": 1, "url": "https://cdn/t-1080x720-x.jpg", "originalName": "T1.JPG",
        "size": 300000, "exif": "{\"Model\":\"A7\"}", "score": 5, "uploadTime": 1700000000700})");
}

// Carries both comboId 21 and portId 31, the ids used by comboJson() and portfolioJson(), because
// PhotoCombo and PhotoPort are both read from it.
Json photoComboJson()
{
    return parsed(R"({"id": 14, "comboId": 21, "portId": 31, "url": "https://cdn/c-800x600-x.jpg",
        "originalName": "S.JPG", "size": 100000, "exif": "{}", "uploadTime": 1700000000800, "orderNum": 2})");
}

// Id 2 is the folderId of the draft in photoDraftJson(), and both belong to project 1.
Json photoDraftFolderJson()
{
    return parsed(R"({"id": 2, "projectId": 1, "title": "外景", "cover": "https://cdn/x.png", "photoCount": 40,
        "orderNum": 1})");
}

// The writer's output is compared with this text, so the order of the twenty keys and the kind of
// each value matter: the ids inside tags and extFields must stay text. Entry 41 is the address
// field that the getter tests look up, with all three parts filled. The birthday 946656000000, in
// milliseconds, is midnight at UTC+8 on the day given in birthdayStr.
Json customerJson()
{
    return parsed(R"({"id": 8, "nickname": "张三", "mobileNum": "13600000000", "avatar": "https://cdn/z.png",
        "gender": 1, "genderStr": "男", "birthday": 946656000000, "birthdayStr": "2000-01-01",
        "countSummary": 2, "amountSummary": 399900, "sourceChannel": 31, "sourceChannelName": "抖音",
        "vipLevel": 61, "vipLevelName": "金卡", "colorMark": 51, "colorMarkColor": "1A2B3C",
        "tags": [{"id": "32", "type": 3, "name": "老客户", "form": null, "sortNo": 1, "isUse": 1, "isShow": 1,
            "isDeleted": 0, "value": null}],
        "extFields": [{"id": "41", "type": 4, "name": "地址", "form": "address", "sortNo": 1, "isUse": 1,
            "isShow": 1, "isDeleted": 0, "value": "11:北京市,1101:市辖区,110101:东城区"}],
        "status": 1, "updateTime": 1700000000000})");
}

Json customerSummaryJson()
{
    // The counts fit together: enterCount 8 and unenterCount 2 make the customerCount of 10.
    Json json = parsed(R"({"customerCount": 10, "enterCount": 8, "unenterCount": 2, "newUnenterCount": 1,
        "consumeCustomerCount": 5, "consumeCount": 9, "consumeAmount": 123400})");
    // Json::array makes the one-element list explicit; the summary test expects exactly one
    // reminder.
    json["remind"] = Json::array({customerJson()});
    // Added last and apart from the rest, since the writer leaves this key out. With it removed,
    // the remaining keys are in the order the writer uses.
    json["newCustomerCountYesterday"] = 3;
    return json;
}

// Keys stand in the writer's order, because a test compares the written text with this one.
Json consumeRecordJson()
{
    return parsed(R"({"id": 5, "title": "写真", "consumeWay": 2, "consumeType": 21, "consumeTypeName": "拍摄",
        "amount": 19900, "consumeTime": 1700000000000, "updateTime": 1700000000001})");
}

Json sourceCustomerJson()
{
    // lastActionTime is digits in text and is expected to read as the number 1700000000000. The
    // source key is required.
    Json json = parsed(R"({"id": 3, "nickname": "访客", "avatar": "https://cdn/v.png", "mobileNum": "135",
        "lastActionTime": "1700000000000", "targetType": 2, "source": 3})");
    // The cover has to stay: a target without it makes the whole visitor fail to read.
    json["target"] = parsed(R"({"id": 21, "title": "婚纱套系", "cover": "https://cdn/t.png"})");
    json["sourceUser"] = userJson();
    return json;
}

Json planJson()
{
    // The three participants cover the flag combinations in use: the first has only isMain set,
    // the second only isHead, the third neither. Ids 100 and 7 repeat those of photogJson() and
    // staffJson(). The time is text while createTime is a number, and it lies 52200000 ms, or 14.5
    // hours, after the time in scheduleDayJson().
    Json json = parsed(R"({"id": 1, "name": "王五", "mobile": "13500000000", "time": "1709620200000",
        "price": 99900, "address": "影棚A", "status": 0, "payStatus": 1, "payAmount": 30000, "remark": "带道具",
        "createTime": 1700000000000,
        "combo": {"id": 21, "title": "婚纱套系", "cover": "https://cdn/c.png", "status": 1, "price": 99900,
            "priceDiscuss": 0},
        "participants": [
            {"id": 100, "avatar": "a", "nickname": "主账号", "mobileNum": "139", "isHead": 0, "isMain": 1},
            {"id": 7, "avatar": "b", "nickname": "小李", "mobileNum": "138", "isHead": 1, "isMain": 0},
            {"id": 8, "avatar": "c", "nickname": "小赵", "mobileNum": "137", "isHead": 0, "isMain": 0}]})");
    json["customer"] = customerJson();
    return json;
}

Json reservationJson()
{
    // The two specs show both ways of having no cover: the first gives null, the second omits the
    // key. The combo has no status here, though the one in planJson() does, and userId 55 is the
    // id of userJson().
    Json json = parsed(R"({"id": 2, "orderId": "42001", "userId": 55, "name": "赵六",
        "openTime": {"startTime": 31599000000, "endTime": 31606200000, "planLimit": 2}, "mobile": "133",
        "time": "1709620200000", "status": 1, "payStatus": 1, "amount": 10000, "payTime": "1709000000000",
        "remark": "下午", "createTime": "1708000000000",
        "combo": {"id": 21, "title": "婚纱套系", "cover": "https://cdn/c.png", "price": 99900, "priceDiscuss": 0},
        "comboSku": {"spec": [
            {"specId": 1, "specTitle": "服装", "isCount": 0, "isSystem": 0, "val": "A", "cover": null},
            {"specId": 2, "specTitle": "张数", "isCount": 1, "isSystem": 1, "val": "30,10"}],
            "id": 5, "cid": 21, "price": 99900, "isDefault": 1, "status": 1}})");
    // The plan brings its own customer along, so reading a reservation also reads a customer two
    // levels down, and a change to customerJson() can break it.
    json["plan"] = planJson();
    return json;
}

Json scheduleDayJson()
{
    // The second slot begins exactly where the first ends, at 31606200000, and both are 7200000
    // long. Their limits of 2 and 1 add up to the day's planLimit of 3.
    return parsed(R"({"photogId": 100, "planLimit": 3, "time": "1709568000000", "openType": 2,
        "openTimes": [{"startTime": 31599000000, "endTime": 31606200000, "planLimit": 2},
                      {"startTime": 31606200000, "endTime": 31613400000, "planLimit": 1}], "isOpen": 1})");
}

Json scheduleSettingJson()
{
    // Holds the same first slot as scheduleDayJson(). The openDays value is a single
    // comma-separated text, not a list.
    return parsed(R"({"openTimes": [{"startTime": 31599000000, "endTime": 31606200000, "planLimit": 2}],
        "photogId": 100, "reservable": 1, "planLimit": 5, "openDays": "1,2,3,4,5", "openType": 1,
        "remindTime": 24})");
}

Json comboJson()
{
    // The cover is one text holding two comma-separated addresses, so it must not be treated as a
    // single one. The tag points at the category through categoryId 1. Of the two times,
    // lastUpdateTime is text and createTime a number.
    return parsed(R"({"cats": [{"id": 1, "photogId": 100, "title": "婚纱", "cover": "https://cdn/k.png",
            "count": 3, "orderNum": 1}],
        "tags": [{"id": 2, "photogId": 100, "categoryId": 1, "title": "室内", "orderNum": 1}],
        "id": 21, "photogId": 100, "isMultiple": 1, "cover": "https://cdn/c1.png,https://cdn/c2.png",
        "title": "婚纱套系", "price": 99900, "priceDiscuss": 0, "desc": "详细", "tips": "提示", "time": 2,
        "duration": "半天", "address": "影棚", "photoCount": 12, "size": 3456789, "draftCount": 60,
        "draftFree": 0, "finalCount": 20, "isOfferClothing": 1, "clothingNum": 3, "isOfferMake": 1,
        "isOfferAlbum": 0, "status": 1, "readCount": 99, "orderNum": 1, "needPay": 2, "payRate": 30,
        "deposit": 1000, "watermark": "https://cdn/w.png", "watermarkType": 1, "watermarkOpacity": 80,
        "statusCapture": 1, "displayMode": 1, "isPublic": 1, "downEnable": 1,
        "lastUpdateTime": "1700000000000", "createTime": 1600000000000})");
}

Json comboSkuJson()
{
    // The entry with isCount 1 packs two numbers into val, "20,5", which is the content of the
    // first value in comboSpecJson(). The other entry has a plain label and a real cover.
    return parsed(R"({"spec": [
            {"specId": 1, "specTitle": "服装", "isCount": 0, "isSystem": 0, "val": "A", "cover": "https://cdn/a"},
            {"specId": 2, "specTitle": "张数", "isCount": 1, "isSystem": 1, "val": "20,5"}],
        "id": 5, "cid": 21, "price": 99900, "isDefault": 1, "status": 1})");
}

Json comboSpecJson()
{
    // The second value has no cover key, so a reader has to cope with its absence. Its content
    // "30,10" is what the sku in reservationJson() holds.
    return parsed(R"({"values": [{"id": 1, "specId": 3, "cover": "https://cdn/v", "content": "20,5"},
            {"id": 2, "specId": 3, "content": "30,10"}],
        "id": 3, "title": "张数", "desc": "底片与精修", "isSystem": 1, "isPhotoCount": 1, "isMust": 0})");
}

Json portfolioJson()
{
    // Mirrors comboJson() with the differences that matter to a reader: the category has no cover,
    // and the kinds of the times are swapped, with lastUpdateTime a number and createTime text.
    return parsed(R"({"cats": [{"id": 1, "photogId": 100, "title": "人像", "count": 2, "orderNum": 1}],
        "tags": [{"id": 2, "photogId": 100, "categoryId": 1, "title": "日系", "orderNum": 1}],
        "id": 31, "photogId": 100, "cover": "https://cdn/p1.png,https://cdn/p2.png", "title": "夏日",
        "desc": "简介", "photoCount": 9, "size": 900000, "status": 1, "readCount": 120, "orderNum": 2,
        "watermark": "https://cdn/w.png", "watermarkType": 2, "watermarkOpacity": 40, "statusCapture": 1,
        "displayMode": 2, "isPublic": 0, "downEnable": 1, "lastUpdateTime": 1700000000000,
        "createTime": "1600000000000"})");
}

Json photogHomeJson()
{
    // Combo 21 and portfolio 31 appear in short forms, with far fewer keys than comboJson() and
    // portfolioJson(), so the full samples cannot simply be swapped for them in a text comparison.
    return parsed(R"({"combos": [{"id": 21, "title": "婚纱套系", "cover": "https://cdn/c.png", "status": 1,
            "price": 99900, "priceDiscuss": 0}],
        "portfolios": [{"id": 31, "cover": "https://cdn/p.png", "title": "夏日"}],
        "tabs": [{"title": "首页", "action": 1}, {"title": "关于", "action": 4}],
        "photogId": 100, "template": 2, "templateCombo": 3, "templatePortfolio": 1, "reservable": 1,
        "readCount": 77})");
}

Json homeSwiperJson()
{
    // A targetType of 2 comes with a portfolio here, while in footprintJson() the same number
    // comes with target 21, a combo id. Do not carry the value over from one sample to the other.
    return parsed(R"({"id": 1, "cover": "https://cdn/b.png", "targetType": 2,
        "portfolio": {"id": 31, "cover": "https://cdn/p.png", "title": "夏日"}})");
}

Json homeTemplateJson()
{
    // The category is nested as an object, not referred to by id.
    return parsed(R"({"id": 6, "name": "简约", "cover": "https://cdn/t.png", "orderIndex": 2,
        "cat": {"id": 1, "title": "通用", "orderNum": 1}})");
}

Json footprintJson()
{
    Json json = parsed(R"({"photogId": 100, "targetType": 2, "source": 3, "createTime": "1700000000000",
        "target": {"id": 21, "title": "婚纱套系", "cover": "https://cdn/c.png"}})");
    // The visitor and the source user are the same person in this sample, so it cannot show a
    // reader that mixes the two up.
    json["user"] = userJson();
    json["sourceUser"] = userJson();
    return json;
}

Json authApplymentJson()
{
    // The period and card dates are text, and periodEnd holds a word instead of a date, so they
    // cannot all be parsed as dates. reviewMessage is an explicit null, and the keys inside wxInfo
    // use underscores, unlike the rest.
    return parsed(R"({"id": "A-1", "subjectType": "SUBJECT_TYPE_INDIVIDUAL", "licenseCopy": "https://cdn/l.png",
        "licenseNumber": "91330000", "licenseAddress": "杭州", "periodBegin": "2020-01-01", "periodEnd": "长期",
        "legalPerson": "王", "idCardCopy": "https://cdn/i1.png", "idCardNational": "https://cdn/i2.png",
        "idCardName": "王五", "idCardNumber": "330000200001010000", "idCardAddress": "杭州",
        "cardPeriodBegin": "2015-01-01", "cardPeriodEnd": "2035-01-01", "contactEmail": "a@b.cn",
        "merchantName": "光影", "merchantShortname": "光影", "servicePhone": "0571", "bankAccountType":
        "BANK_ACCOUNT_TYPE_PERSONAL", "accountName": "王五", "accountBank": "工商银行", "bankAddressCode": "330100",
        "bankBranchId": "102331000000", "bankName": "西湖支行", "accountNumber": "6222", "reviewMessage": null,
        "status": 2, "wxInfo": {"applyment_state": "NEED_SIGN", "sign_url": "https://pay/sign"}})");
}

Json myStoragePackJson()
{
    // Both times are digits in text; the pack is a nested record with its own id.
    return parsed(R"({"id": 3, "startTime": "1700000000000", "endTime": "1800000000000",
        "pack": {"id": 1, "title": "100G", "storage": 100}})");
}

Json wsMessageJson()
{
    // The targetId is text here, although type and action are numbers.
    return parsed(R"({"type": 1, "action": 2, "targetId": "77", "title": "选片提交", "content": "…"})");
}

// Works on its own copy, so the caller's record is untouched. Erasing a key that is not there does
// nothing, so a misspelt key hands back the full record and a test expecting a failure would not
// see one. Only top-level keys can be removed.
Json without(Json json, const std::string &key)
{
    json.erase(key);
    return json;
}

Json with(Json json, const std::string &key, Json value)
{
    // An existing key has its value replaced; a missing one is added, so this serves both to spoil
    // a field and to attach a nested record.
    json[key] = std::move(value);
    return json;
}

namespace {

// Hides the record type behind a callable that takes plain Json, which lets unrelated types share
// one vector. The lambda captures nothing and drops the record it reads: what counts is whether
// fromJson throws.
template <class Record> ReaderCase reader(std::string name, Json json)
{
    return {std::move(name), std::move(json), [](const Json &value) { (void)Record::fromJson(value); }};
}

} // namespace

// Lists one case per record type, with small samples written in place and shared ones taken from
// the functions above. Some samples serve two types, such as photoDraftJson(), so changing one
// affects both. A new record type is covered only once it has a line here, and its name should be
// unique because that is what identifies a failing case.
std::vector<ReaderCase> everyReader()
{
    return {
        reader<StaffSimple>("StaffSimple", staffSimpleJson()),
        reader<Staff>("Staff", staffJson()),
        reader<Wallet>("Wallet", walletJson()),
        reader<Photog>("Photog", photogJson()),
        reader<PhotogSimple>("PhotogSimple", photogSimpleJson()),
        reader<User>("User", userJson()),
        reader<ProjectSimple>("ProjectSimple", projectSimpleJson()),
        reader<Project>("Project", projectJson()),
        reader<ProjectGroup>("ProjectGroup", projectGroupJson()),
        reader<ProjectSetting>("ProjectSetting", projectSettingJson()),
        reader<ProjectGroupTag>("ProjectGroupTag", projectGroupTagJson()),
        reader<ProjectOptional>("ProjectOptional", projectJson()),
        reader<ProjectLog>("ProjectLog", projectLogJson()),
        reader<ProjectOrder>("ProjectOrder", projectOrderJson()),
        reader<ProjectOrderOptional>("ProjectOrderOptional", projectOrderJson()),
        reader<UserProject>("UserProject", with(parsed(R"({"isChief": 1, "alias": "新娘"})"), "user", userJson())),
        reader<PhotoDraft>("PhotoDraft", photoDraftJson()),
        reader<PhotoDraftHasTags>("PhotoDraftHasTags", photoDraftJson()),
        reader<PhotoDraftFolder>("PhotoDraftFolder", photoDraftFolderJson()),
        reader<PhotoFinal>("PhotoFinal", photoFinalJson()),
        reader<PhotoTrailer>("PhotoTrailer", photoTrailerJson()),
        reader<PhotoCombo>("PhotoCombo", photoComboJson()),
        reader<PhotoPort>("PhotoPort", photoComboJson()),
        reader<Customer>("Customer", customerJson()),
        reader<CustomerSummary>("CustomerSummary", customerSummaryJson()),
        reader<CustomerConsumeRecord>("CustomerConsumeRecord", consumeRecordJson()),
        reader<SourceCustomer>("SourceCustomer", sourceCustomerJson()),
        reader<Plan>("Plan", planJson()),
        reader<Reservation>("Reservation", reservationJson()),
        reader<ScheduleDay>("ScheduleDay", scheduleDayJson()),
        reader<ScheduleSetting>("ScheduleSetting", scheduleSettingJson()),
        reader<Combo>("Combo", comboJson()),
        reader<ComboSku>("ComboSku", comboSkuJson()),
        reader<ComboSpec>("ComboSpec", comboSpecJson()),
        reader<ComboSetting>("ComboSetting",
                             parsed(R"({"photogId": 100, "watermark": "w", "watermarkType": 1,
                                 "watermarkOpacity": 50, "statusCapture": 1, "needPay": 2, "payRate": 30})")),
        reader<Portfolio>("Portfolio", portfolioJson()),
        reader<PortfolioSetting>("PortfolioSetting",
                                 parsed(R"({"photogId": 100, "statusCapture": 0, "hiddenDisplay": 2,
                                     "hiddenPassword": "abc"})")),
        reader<PhotogHome>("PhotogHome", photogHomeJson()),
        reader<HomeSwiper>("HomeSwiper", homeSwiperJson()),
        reader<HomeMember>("HomeMember",
                           parsed(R"({"id": 1, "name": "阿光", "title": "摄影师", "cover": "c", "intro": "i"})")),
        reader<HomeCase>("HomeCase", parsed(R"({"id": 1, "title": "案例", "cover": "c", "code": "q", "orderNum": 1})")),
        reader<HomeTemplate>("HomeTemplate", homeTemplateJson()),
        reader<PhotogMp>("PhotogMp", parsed(R"({"photogId": 100, "openId": "o-1", "msgOpen": 1})")),
        reader<Role>("Role", parsed(R"({"id": 1, "gid": 100, "title": "修图", "desc": "d", "permissionCount": 3,
            "staffCount": 2, "lastUpdateTime": 1700000000000, "createTime": "1600000000000"})")),
        reader<Permission>("Permission", parsed(R"({"id": 1, "groupTitle": "项目", "groupId": 1,
            "title": "查看项目", "desc": "d", "code": "viewProjects"})")),
        reader<UserFootprint>("UserFootprint", footprintJson()),
        reader<AuthApplyment>("AuthApplyment", authApplymentJson()),
        reader<Notice>("Notice", parsed(R"({"id": 1, "title": "公告", "content": "内容", "url": "https://n",
            "status": 1, "pubTime": "1700000000000", "createTime": 1700000000000})")),
        reader<StatusCount>("StatusCount", parsed(R"({"status": 0, "total": 3, "statusDesc": "待处理"})")),
        reader<Version>("Version", parsed(R"({"id": 1, "platform": "mac", "version": 120, "versionName": "1.2.0",
            "desc": "修复", "downUrl": "https://d", "reviewStatus": 1, "activeStatus": 1})")),
        reader<TeachingVideo>("TeachingVideo", parsed(R"({"id": 1, "groupTitle": "入门", "title": "上传",
            "cover": "c", "url": "u", "orderNum": 1})")),
        reader<BackMusic>("BackMusic", parsed(R"({"id": 1, "title": "轻音乐", "url": "u", "time": 180})")),
        reader<MobileNumPrefix>("MobileNumPrefix", parsed(R"({"prefix": "86", "name": "中国大陆"})")),
        reader<MyStoragePack>("MyStoragePack", myStoragePackJson()),
        reader<LbsLocation>("LbsLocation", parsed(R"({"id": "p1", "title": "西湖", "address": "杭州",
            "location": {"lat": 30.25, "lng": 120.16}})")),
        reader<WsMessage>("WsMessage", wsMessageJson()),
    };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReaderCase. It prints the short name in place of GoogleTest's default output for the type.
void PrintTo(const ReaderCase &reader, std::ostream *out)
{
    *out << reader.name;
}

} // namespace vantrel::test
