/*
 * Looks up message texts by language and number in a constant table and puts a file name into
 * them. The user's language is first reduced to one that the table holds; a text not found there
 * is looked up again in English.
 */
#include "mediaplayer/player/PlayerStrings.h"

#include "core/util/Language.h"

namespace talvorn::media {
namespace {

struct Entry {
    unsigned m_language;
    unsigned m_id;
    const char16_t* m_text;
};

constexpr Entry kStrings[] = {
    {1033, 100, u"KVMediaPlayer"},
    {1033, 101, u"File %s not found, contains unknown format or locked by another Media Player."},
    {1033, 103, u"Unknown Error. Further replay is impossible."},
    {1031, 100, u"KVMediaPlayer"},
    {1031, 101,
     u"Die ausgewählte Media-Datei %s kann nicht geöffnet werden, existiert nicht oder wurde von einem anderen "
     u"Media-Player gesperrt."},
    {1031, 103,
     u"Bei der Verarbeitung der Datei der Datei ist ein schwerer Fehler entstanden. Eine weitere Wiedergabe ist nicht "
     u"möglich."},
    {1049, 100, u"KVMediaPlayer"},
    {1049, 101, u"Файл %s не найден, содержит неизвестный формат или заблокирован другим проигрывателем."},
    {1049, 103, u"Ошибка. Дальнейшее воспроизведение невозможно."},
    {3082, 100, u"KVMediaPlayer"},
    {3082, 101, u"El archivo seleccionado no existe, es incompatible o está bloqueado por otro reproductor."},
    {3082, 103, u"Error. No es posible seguir con la reproducción."},
};

constexpr size_t kMaxNameUnits = 259;

} // namespace

unsigned PlayerLanguageId()
{
    // The low ten bits are the primary language, so regional variants fall together: Austrian
    // German, 0x0C07, gives 0x07 and hence 1031.
    switch (GetUserDefaultLangId() & 0x3FF) {
    case 0x07: return 1031;
    case 0x19: return 1049;
    case 0x0A: return 3082;
    default: return 1033;
    }
}

std::u16string PlayerString(unsigned id, unsigned languageId)
{
    for (const Entry& entry : kStrings) {
        if (entry.m_language == languageId && entry.m_id == id) return entry.m_text;
    }
    // Asking for English here ends the recursion: an unknown number goes round once more at most
    // and then yields an empty string.
    return languageId == 1033 ? std::u16string() : PlayerString(id, 1033);
}

std::u16string FormatPlayerMessage(unsigned id, std::u16string_view fileName)
{
    const size_t slash = fileName.find_last_of(u"\\/");
    // "C:\Lessons/lesson.nut" gives "lesson.nut"; a name without a separator is used whole.
    std::u16string_view name = slash == std::u16string_view::npos ? fileName : fileName.substr(slash + 1);
    name = name.substr(0, kMaxNameUnits);
    std::u16string text = PlayerString(id, PlayerLanguageId());
    // Replaces the first placeholder only. A text without one, such as the Spanish 101, is
    // returned without the name.
    if (const size_t at = text.find(u"%s"); at != std::u16string::npos) text.replace(at, 2, name);
    return text;
}

} // namespace talvorn::media
