#include "platform/ui/FontCache.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>

#include "platform/ui/FaceSubstitution.h"

namespace platform::ui {

namespace {

constexpr int32_t kDefaultEm = 12;
// The largest em or cell height a font is made with.
constexpr int32_t kMaxFontPixels = 1000;

QString ToQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QFont MakeQFont(std::string_view family, int32_t pixelSize, const LogicalFont& logical) {
    QFont font;
    font.setFamilies(QStringList{ToQString(family)});
    font.setPixelSize(std::max(1, pixelSize));
    const int32_t weight =
        logical.weight <= 0 ? kWeightNormal : std::clamp(logical.weight, 1, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(logical.italic);
    font.setUnderline(logical.underline);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferFullHinting);
    // No shaping for scripts that need none: no ligatures, as the Windows design's text output
    // has none, so a text is exactly as wide as its characters' advances.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias |
                                               QFont::PreferNoShaping));
    return font;
}

QFont ToQFont(const LogicalFont& logical) {
    const std::string_view family =
        SubstituteFace(logical.face, logical.charSet, logical.pitchAndFamily);
    // A height from a file or a computation may be anything: it is held to what a screen can
    // show (the most negative one has no positive counterpart).
    const int32_t height = std::clamp(logical.height, -kMaxFontPixels, kMaxFontPixels);
    if (height < 0) {
        return MakeQFont(family, -height, logical);
    }
    if (height == 0) {
        return MakeQFont(family, kDefaultEm, logical);
    }
    // Cell height: the largest em whose ascent + descent still fits.
    int32_t em = height;
    QFont font = MakeQFont(family, em, logical);
    while (em > 1 && QFontMetrics(font).height() > height) {
        --em;
        font = MakeQFont(family, em, logical);
    }
    return font;
}

struct FamilyFile {
    std::string_view family;
    const char* path;
};

// Where the Debian packages install the substitute families.
constexpr std::array kFamilyFiles{
    FamilyFile{kFamilyJapaneseProportional, "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"},
    FamilyFile{kFamilyJapaneseFixed, "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"},
    FamilyFile{kFamilyLatin, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    FamilyFile{kFamilyLatin, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
    FamilyFile{kFamilyLatinFixed, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
    FamilyFile{kFamilyLatinFixed, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"},
};

// True for a character whose width never depends on its neighbours: not a control character, a
// surrogate, a combining mark, a joiner or direction mark, or a letter of a script that is shaped
// (Hebrew and Arabic to Mongolian, and their presentation forms).
bool IsUnshapedCharacter(char16_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
        return false;
    }
    if (c < 0x0300) {
        return true;
    }
    if (c <= 0x036F || (c >= 0x0483 && c <= 0x0489) || (c >= 0x0591 && c <= 0x1CFF) ||
        (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x200B && c <= 0x200F) ||
        (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
        (c >= 0x20D0 && c <= 0x20FF) || c == 0x3099 || c == 0x309A ||
        (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFB1D && c <= 0xFDFF) ||
        (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
        (c >= 0xFE70 && c <= 0xFEFF) || c >= 0xFFF0) {
        return false;
    }
    return true;
}

}  // namespace

QtTextMeasurer::QtTextMeasurer(const QFont& font) : qtMetrics_(font) {
    metrics_.ascent = qtMetrics_.ascent();
    metrics_.descent = qtMetrics_.descent();
    metrics_.height = metrics_.ascent + metrics_.descent;
    metrics_.internalLeading = std::max(0, metrics_.height - font.pixelSize());
    metrics_.externalLeading = std::max(0, qtMetrics_.leading());
    metrics_.averageCharWidth = qtMetrics_.averageCharWidth();
    metrics_.maxCharWidth = qtMetrics_.maxWidth();
}

int32_t QtTextMeasurer::advanceOf(char16_t c) const {
    std::unique_ptr<AdvancePage>& page = advances_[c >> 8];
    if (!page) {
        page = std::make_unique<AdvancePage>();
        page->fill(-1);
    }
    int16_t& advance = (*page)[c & 0xFF];
    if (advance < 0) {
        advance = static_cast<int16_t>(qtMetrics_.horizontalAdvance(QChar(c)));
    }
    return advance;
}

int32_t QtTextMeasurer::width(std::u16string_view text) const {
    int32_t total = 0;
    for (char16_t c : text) {
        if (!IsUnshapedCharacter(c)) {
            const QString view = QString::fromRawData(reinterpret_cast<const QChar*>(text.data()),
                                                      static_cast<qsizetype>(text.size()));
            return qtMetrics_.horizontalAdvance(view);
        }
        total += advanceOf(c);
    }
    return total;
}

ResolvedFont::ResolvedFont(const LogicalFont& logicalFont)
    : logical(logicalFont), font(ToQFont(logicalFont)), measurer(font) {}

const ResolvedFont& ResolveFont(const LogicalFont& font) {
    static const bool registered = (RegisterFaceSubstitutions(), true);
    (void)registered;
    static std::unordered_map<LogicalFont, std::unique_ptr<ResolvedFont>, LogicalFontHash> cache;
    static const ResolvedFont* last = nullptr;
    if (last != nullptr && last->logical == font) {
        return *last;
    }
    auto it = cache.find(font);
    if (it == cache.end()) {
        it = cache.emplace(font, std::make_unique<ResolvedFont>(font)).first;
    }
    last = it->second.get();
    return *last;
}

MeasurerSource QtMeasurerSource() {
    return
        [](const LogicalFont& font) -> const TextMeasurer& { return ResolveFont(font).measurer; };
}

std::vector<std::string> RegisterFaceSubstitutions() {
    for (const FamilyFile& file : kFamilyFiles) {
        if (!QFontDatabase::hasFamily(ToQString(file.family))) {
            QFontDatabase::addApplicationFont(QString::fromUtf8(file.path));
        }
    }
    for (const FaceSubstitute& entry : FaceSubstitutionTable()) {
        const QString face = ToQString(entry.face);
        QFont::removeSubstitutions(face);
        QFont::insertSubstitution(face, ToQString(entry.family));
    }
    std::vector<std::string> missing;
    for (std::string_view family :
         {kFamilyJapaneseProportional, kFamilyJapaneseFixed, kFamilyLatin, kFamilyLatinFixed}) {
        if (!QFontDatabase::hasFamily(ToQString(family))) {
            missing.emplace_back(family);
        }
    }
    return missing;
}

}  // namespace platform::ui
