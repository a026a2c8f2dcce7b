// How much the record layer adds to the JSON parse: one answer body holding
// 10,000 draft photos (each with its EXIF text) is parsed alone, then read
// into PhotoDraft records as a list call reads it (the records made while the
// body is parsed), several times each; the medians are printed side by side
// and their ratio last. The records read from the whole parsed body, as a
// reader of any other data does, are printed for comparison.
#include "model/json.h"
#include "model/json_reader.h"
#include "model/photo_draft.h"
#include "service/answer_elements.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using vantrel::Json;
using Clock = std::chrono::steady_clock;

constexpr int kRecords = 10000;
constexpr int kRepetitions = 9;

std::string answerBody()
{
    Json drafts = Json::array();
    for (int i = 0; i < kRecords; ++i) {
        Json exif = {{"Model", "X-T4"}, {"ExposureTime", "1/250"}, {"FNumber", "2.8"},
                     {"ISOSpeedRatings", std::to_string(100 + i % 6 * 100)},
                     {"DateTimeOriginal", "2023:11:14 22:13:20"}, {"LensModel", "XF56mmF1.2 R"}};
        drafts.push_back({{"id", 100000 + i}, {"projectId", 1}, {"folderId", i % 7},
                          {"url", "https://cdn/d-6000x4000-" + std::to_string(i) + ".jpg"},
                          {"originalName", "IMG_" + std::to_string(i) + ".JPG"}, {"size", 2345678 + i},
                          {"exif", exif.dump()}, {"shootingTime", "1700000000000"}, {"isRecommend", i % 2},
                          {"status", i % 3 == 0 ? 1 : 0}, {"lockStatus", 0}, {"dnCheck", 0}, {"dnStatus", 0},
                          {"score", i % 6}, {"remark", "瘦脸"}, {"tags", "放大,修瑕"},
                          {"uploadTime", 1700000000500LL + i}, {"selectTime", nullptr},
                          {"selectUser", {{"id", 55}, {"avatar", "https://cdn/u.png"}, {"nickname", "小王"},
                                          {"gender", 2}, {"mobileNum", "13700000000"}}},
                          {"project", nullptr}});
    }
    return Json{{"code", "0000"}, {"message", "成功"}, {"data", drafts}}.dump();
}

template <class Run> double medianMs(Run &&run)
{
    std::vector<double> times;
    for (int i = 0; i < kRepetitions; ++i) {
        const auto start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main()
{
    const std::string body = answerBody();
    size_t sink = 0;

    const double parseMs = medianMs([&] {
        const Json answer = Json::parse(body);
        sink += answer["data"].size();
    });
    const QByteArray bytes = QByteArray::fromStdString(body);
    const double readMs = medianMs([&] {
        vantrel::RecordElements<vantrel::PhotoDraft> elements;
        const std::optional<Json> answer = vantrel::parseAnswerObject(bytes, &elements);
        const auto drafts = elements.take(answer->at("data"));
        sink += size_t(drafts.size());
    });
    const double wholeMs = medianMs([&] {
        const Json answer = Json::parse(body);
        const auto drafts = vantrel::JsonReader::listOf<vantrel::PhotoDraft>(answer["data"]);
        sink += size_t(drafts.size());
    });
    if (sink != size_t(3 * kRepetitions * kRecords)) {
        std::fprintf(stderr, "records bench: read %zu records, expected %d\n", sink, 3 * kRepetitions * kRecords);
        return EXIT_FAILURE;
    }

    std::printf("body: %zu bytes, %d records, median of %d runs\n", body.size(), kRecords, kRepetitions);
    std::printf("%-24s %10.2f ms\n", "parse", parseMs);
    std::printf("%-24s %10.2f ms\n", "parse + records", readMs);
    std::printf("%-24s %10.2f ms (%.2f)\n", "from the whole JSON", wholeMs, wholeMs / parseMs);
    std::printf("records ratio: %.2f\n", readMs / parseMs);
    return EXIT_SUCCESS;
}
