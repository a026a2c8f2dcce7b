// Draft, final, trailer and sample photos, and the upload states.
#include "fixtures.h"

#include "model/photo_combo.h"
#include "model/photo_draft.h"
#include "model/photo_draft_folder.h"
#include "model/photo_draft_has_tags.h"
#include "model/photo_final.h"
#include "model/photo_port.h"
#include "model/photo_trailer.h"
#include "model/record_error.h"
#include "model/upload_status_util.h"

#include <gtest/gtest.h>

#include <memory>

namespace vantrel {
namespace {

using test::with;
using test::without;

// Each test takes a complete JSON answer from the fixtures, swaps or removes keys with `with` and
// `without`, and checks either the fields of the record that was read or the RecordError it
// raised. Together they fix which keys must be present, which may be left out, and how strictly
// the EXIF text is treated. The last test needs no JSON and walks a table of upload states,
// comparing text and colour. No test depends on another having run.
TEST(PhotoDraft, ReadsPickFieldsAndDecodesExif)
{
    const PhotoDraft p = PhotoDraft::fromJson(test::photoDraftJson());
    EXPECT_EQ(p.id, 11);
    EXPECT_EQ(p.folderId, 2);
    EXPECT_EQ(p.size, 2345678);
    EXPECT_EQ(p.exif.map().at("Model"), "X-T4");
    EXPECT_EQ(p.exif.map().at("ISOSpeedRatings"), "200");
    EXPECT_EQ(p.selectTime, 1700000000900);
    EXPECT_EQ(p.tags, "放大,修瑕");
    // Stops the test when either optional is empty, because the lines below dereference both and
    // that would be undefined.
    ASSERT_TRUE(p.selectUser && p.project);
    EXPECT_EQ(p.selectUser->id, 55);
    EXPECT_EQ(p.project->status, 2);

    // `without` returns a changed copy, so the nesting removes five keys at once. That the read
    // succeeds shows all five are optional, including shootingTime, which has no check of its own
    // below.
    const PhotoDraft bare = PhotoDraft::fromJson(without(without(without(without(without(
        test::photoDraftJson(), "folderId"), "selectUser"), "project"), "shootingTime"), "remark"));
    EXPECT_FALSE(bare.folderId.has_value());
    EXPECT_FALSE(bare.selectUser.has_value());
    EXPECT_FALSE(bare.remark.has_value());
}

TEST(PhotoDraft, RefusesBadExifAndMissingCheckedKeys)
{
    // The first three values are JSON strings whose text is an array, no JSON at all, and a quoted
    // string. The last two are not strings, so even a real, empty object is refused: the fields
    // must arrive as text.
    for (const Json &exif : {Json("[1,2]"), Json("not json"), Json("\"text\""), Json::object(), Json(5)}) {
        try {
            PhotoDraft::fromJson(with(test::photoDraftJson(), "exif", exif));
            // Without this line a read that accepted the value would pass unnoticed, since the
            // only other check sits in the catch block.
            ADD_FAILURE() << exif.dump() << " accepted";
        } catch (const RecordError &error) {
            EXPECT_EQ(error.keyPath(), "exif");
        }
    }
    for (const char *key : {"dnCheck", "dnStatus", "exif", "uploadTime", "lockStatus"})
        EXPECT_THROW(PhotoDraft::fromJson(without(test::photoDraftJson(), key)), RecordError) << key;
    // The key may be missing, as the test above shows, but once present its value must be readable
    // as a time.
    EXPECT_THROW(PhotoDraft::fromJson(with(test::photoDraftJson(), "shootingTime", "dawn")), RecordError);
}

// The EXIF text is checked when the photo is read and decoded only when its
// fields are asked for; both give what the general JSON parser makes of the
// text, whatever it holds.
TEST(PhotoDraft, ExifFieldsAreWhatTheJsonParserMakesOfTheText)
{
    // The upper entries stress what a quick check could get wrong: whitespace, escapes, repeated
    // keys, values that are not strings, a byte order mark. Among the lower ones, the raw tab and
    // the lone 0xFF byte are invalid inside a JSON string.
    const char *const texts[] = {
        R"({"Model":"X-T4","ExposureTime":"1/250","FNumber":"2.8","ISOSpeedRatings":"200"})",
        " {\n\t\"Model\" : \"X-T4\" ,\r\n \"FNumber\":\"2.8\" } ",
        "{}",
        "{ }",
        R"({"Model":"Canon \"R5\"","Software":"a\\b"})",
        R"({"Artist":"\u5F20\u4E09"})",
        "{\"Artist\":\"张三\",\"Model\":\"X\"}",
        R"({"Model":"A","FNumber":"2.8","Model":"B"})",
        R"({"ISOSpeedRatings":200,"Flash":null,"GPS":{"Lat":"1"},"Tags":["a"]})",
        "\xEF\xBB\xBF{\"Model\":\"A\"}",
        // not an object
        R"({"Model":"A"} x)",
        R"({"Model":"A"}{})",
        R"({"Model":"A",})",
        R"({"Model" "A"})",
        R"({"Model":"A")",
        R"({Model:"A"})",
        "{\"Model\":\"A\tB\"}",
        "{\"Model\":\"\xFF\"}",
        "[]",
        R"("text")",
        "",
        "  ",
    };
    for (const char *text : texts) {
        // With exceptions turned off, malformed text gives a discarded value, for which
        // is_object() is false. Broken JSON and valid JSON of another kind therefore both take the
        // else branch.
        const Json parsed = Json::parse(text, nullptr, false);
        const Json draft = with(test::photoDraftJson(), "exif", text);
        if (parsed.is_object())
            EXPECT_EQ(PhotoDraft::fromJson(draft).exif.map(), parsed) << text;
        else
            EXPECT_THROW(PhotoDraft::fromJson(draft), RecordError) << text;
    }
    // A draft that was never read from JSON has no text to decode and must still give an empty
    // object.
    EXPECT_EQ(PhotoDraft().exif.map(), Json::object());
}

TEST(ProjectPhotos, OneGalleryReferenceReadsAnyOfThem)
{
    // Storing the three kinds through the base type proves that the fields checked in the loop
    // belong to ProjectPhoto itself.
    const std::shared_ptr<ProjectPhoto> photos[] = {
        std::make_shared<PhotoDraft>(PhotoDraft::fromJson(test::photoDraftJson())),
        std::make_shared<PhotoFinal>(PhotoFinal::fromJson(test::photoFinalJson())),
        std::make_shared<PhotoTrailer>(PhotoTrailer::fromJson(test::photoTrailerJson())),
    };
    const qint64 ids[] = {11, 12, 13};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(photos[i]->id, ids[i]);
        EXPECT_EQ(photos[i]->projectId, 1);
        EXPECT_FALSE(photos[i]->url.isEmpty());
        EXPECT_GT(photos[i]->uploadTime, 0);
    }
    EXPECT_EQ(PhotoFinal::fromJson(test::photoFinalJson()).uploadTime, 1700000000600);
    EXPECT_EQ(PhotoTrailer::fromJson(test::photoTrailerJson()).score, 5);
    EXPECT_THROW(PhotoTrailer::fromJson(without(test::photoTrailerJson(), "score")), RecordError);
}

TEST(ShowcasePhotos, CheckExifButKeepNothingOfIt)
{
    const PhotoCombo combo = PhotoCombo::fromJson(test::photoComboJson());
    EXPECT_EQ(combo.comboId, 21);
    EXPECT_EQ(combo.orderNum, 2);
    // Both records read the same fixture, which carries both keys, and each takes its own id from
    // it.
    const PhotoPort port = PhotoPort::fromJson(test::photoComboJson());
    EXPECT_EQ(port.portId, 31);

    EXPECT_THROW(PhotoCombo::fromJson(with(test::photoComboJson(), "exif", "[]")), RecordError);
    EXPECT_THROW(PhotoPort::fromJson(without(test::photoComboJson(), "portId")), RecordError);
}

TEST(PhotoDraftFolderAndTags, Read)
{
    const PhotoDraftFolder folder = PhotoDraftFolder::fromJson(test::photoDraftFolderJson());
    EXPECT_EQ(folder.photoCount, 40);
    EXPECT_THROW(PhotoDraftFolder::fromJson(without(test::photoDraftFolderJson(), "cover")), RecordError);

    const PhotoDraftHasTags picked = PhotoDraftHasTags::fromJson(Json::parse(R"({"id": 1, "projectId": 2})"));
    EXPECT_FALSE(picked.tags.has_value());
}

TEST(UploadStatusUtil, TextsAndColours)
{
    struct Case
    {
        UploadStatus status;
        const char *desc;
        QRgb color;
    };
    // The last row casts a number with no enumerator and expects the same text and colour as
    // `wait`. In 0x4DFFFFFF the leading 4D is the alpha, 77 of 255, so it is white at about 30
    // percent.
    const Case cases[] = {
        {UploadStatus::wait, "排队中", 0x4DFFFFFF},         {UploadStatus::pre, "预处理", 0xFFFFFFFF},
        {UploadStatus::compressing, "压缩中", 0xFFFFFFFF},  {UploadStatus::uploading, "上传中", 0xFFFFFFFF},
        {UploadStatus::processing, "正在处理", 0xFFFFFFFF}, {UploadStatus::success, "已完成", 0x4DFFFFFF},
        {UploadStatus::error, "网络异常", 0xFFEB3030},      {UploadStatus::cancel, "已取消", 0x4DFFFFFF},
        {UploadStatus(99), "排队中", 0x4DFFFFFF},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(UploadStatusUtil::getStatusDesc(c.status), QString::fromUtf8(c.desc));
        // rgba() keeps the alpha; rgb() would report every colour as opaque and the 4D rows could
        // not match.
        EXPECT_EQ(UploadStatusUtil::getStatusColor(c.status).rgba(), c.color) << c.desc;
    }
}

} // namespace
} // namespace vantrel
