/*
 * Writes and reads the list of file names with their SHA-256 hashes. The reader checks the size
 * limits before it splits the text, and it stops at the first bad line, so the caller gets a
 * complete map or an error.
 */
#include "content/format/file_hashes.h"

#include "content/format/log_text.h"
#include "content/format/text_bounds.h"
#include "content/format/version_log.h"
#include "platform/crypto/hex.h"

#include <algorithm>

namespace Tolva {

std::string FormatFileHashes(std::vector<std::pair<std::string, Crypto::Sha256Digest>> const& files)
{
    std::string text;
    // Names are not escaped: one containing "|" or a line feed would not read back.
    for (auto const& [name, digest] : files)
        text += name + "|" + Crypto::ToHex(digest) + "\n";
    return text;
}

Velmor::Result<FileHashes> ReadFileHashes(std::string_view text)
{
    TRY(CheckLogTextBounds(text, kFileHashesFileName));
    FileHashes hashes;
    auto lines = SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (IsBlankLine(lines[i]))
            continue;
        auto fields = SplitFields(lines[i]);
        // Blank lines count too, so the number matches what an editor shows.
        auto where = std::string(kFileHashesFileName) + ", line " + std::to_string(i + 1) + " " + QuoteLine(lines[i]);
        if (fields.size() != 2)
            return Velmor::Error { where + ": expected a name and a hash" };
        auto digest = Crypto::FromHex(fields[1]);
        // The length must be checked before the copy below, which would overrun the fixed-size
        // digest if given more bytes.
        if (!digest || digest->size() != Crypto::Sha256Digest {}.size())
            return Velmor::Error { where + ": the hash is not 64 hexadecimal digits" };
        Crypto::Sha256Digest value {};
        std::copy(digest->begin(), digest->end(), value.begin());
        // emplace leaves an existing entry alone and returns false, which reveals the duplicate.
        if (!hashes.emplace(std::string(fields[0]), value).second)
            return Velmor::Error { where + ": the file is listed twice" };
    }
    return hashes;
}

}
