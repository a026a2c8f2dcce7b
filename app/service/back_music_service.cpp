/*
 * Fetches the background tracks with a GET that takes no parameters, building each BackMusic
 * directly from its element of the answer.
 */
#include "service/back_music_service.h"

#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void BackMusicService::getList(QObject *context, Done<QList<BackMusic>> done) const
{
    // Each element read in place: only "id", "title" and "url" matter here.
    getData(QStringLiteral("/music/list"), Json::object(), context,
            ServiceRules::list<BackMusic>(AnswerReader::listInPlace<BackMusic>([](const JsonReader &r) {
                                              // Large answers are parsed on a pool thread, so this
                                              // function should work from `r` alone. A further
                                              // BackMusic field has to be read here as well, or it
                                              // keeps its default.
                                              BackMusic music;
                                              music.id = r.integer("id");
                                              music.title = r.shortText("title");
                                              music.url = r.text("url");
                                              return music;
                                          }),
                                          std::move(done)));
}

} // namespace vantrel
