#include "InputCheck.h"

#include <FLAC/stream_decoder.h>

#include <cmath>
#include <cstring>

namespace
{
uint32_t le32 (const uint8_t* p) { return (uint32_t) p[0] | (uint32_t) p[1] << 8 | (uint32_t) p[2] << 16 | (uint32_t) p[3] << 24; }
uint16_t le16 (const uint8_t* p) { return (uint16_t) (p[0] | p[1] << 8); }
uint64_t le64 (const uint8_t* p) { return (uint64_t) le32 (p) | (uint64_t) le32 (p + 4) << 32; }
uint32_t be32 (const uint8_t* p) { return (uint32_t) p[3] | (uint32_t) p[2] << 8 | (uint32_t) p[1] << 16 | (uint32_t) p[0] << 24; }
uint16_t be16 (const uint8_t* p) { return (uint16_t) (p[1] | p[0] << 8); }

bool isTag (const uint8_t* p, const char* tag) { return std::memcmp (p, tag, 4) == 0; }

void markCutShort (InputCheck& check, juce::int64 present, juce::int64 of)
{
    check.framesPresent = present;
    check.problem = "ends at frame " + juce::String (present) + " of " + juce::String (of);
}

// An 80-bit IEEE extended float, as AIFF stores its sample rate.
double extendedToDouble (const uint8_t* p)
{
    const int exponent = ((p[0] & 0x7f) << 8 | p[1]) - 16383 - 63;
    uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa = mantissa << 8 | p[2 + i];
    const double value = std::ldexp ((double) mantissa, exponent);
    return (p[0] & 0x80) != 0 ? -value : value;
}

void checkWav (juce::InputStream& in, juce::int64 fileSize, bool rf64, InputCheck& check)
{
    in.setPosition (12);
    uint64_t rf64DataSize = 0;
    int formatTag = 0, bits = 0, blockAlign = 0;
    bool haveFormat = false;
    for (int chunks = 0; chunks < 1000; ++chunks)
    {
        uint8_t head[8];
        if (in.read (head, 8) != 8)
            break;
        uint64_t size = le32 (head + 4);
        const auto body = in.getPosition();
        if (isTag (head, "ds64") && size >= 24)
        {
            uint8_t ds[24];
            if (in.read (ds, 24) != 24)
                break;
            rf64DataSize = le64 (ds + 8);
        }
        else if (isTag (head, "fmt ") && size >= 16)
        {
            uint8_t f[40] = {};
            const int n = in.read (f, (int) juce::jmin<uint64_t> (size, 40));
            if (n < 16)
                break;
            formatTag = le16 (f);
            check.channels = le16 (f + 2);
            check.sampleRate = le32 (f + 4);
            blockAlign = le16 (f + 12);
            bits = le16 (f + 14);
            if (formatTag == 0xfffe && n >= 40)
            {
                formatTag = le16 (f + 24); // the sub-format's first two bytes: 1 PCM, 3 float
            }
            haveFormat = true;
        }
        else if (isTag (head, "data"))
        {
            if (! haveFormat)
                return; // JUCE's reader refuses it too
            if (rf64 && size == 0xffffffffu)
                size = rf64DataSize;
            check.dataStart = body;
            // Samples narrower than their container (20 bits in 24, as extensible
            // files say it) read as the container; a width that is no whole
            // number of bytes in the plain header does not.
            if (formatTag == 1 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            {
                check.problem = "is " + juce::String (bits) + "-bit PCM, which cannot be read; save it as 16 or 24 bit";
                return;
            }
            if (formatTag == 3 && bits != 32 && bits != 64)
            {
                check.problem = "is " + juce::String (bits) + "-bit float, which cannot be read";
                return;
            }
            if (blockAlign <= 0 || check.channels <= 0 || blockAlign != check.channels * (bits / 8))
            {
                check.problem = "has a damaged header (" + juce::String (blockAlign) + " bytes a frame for "
                                + juce::String (check.channels) + " channels of " + juce::String (bits) + " bits)";
                return;
            }
            check.float64 = formatTag == 3 && bits == 64;
            check.frames = (juce::int64) (size / (uint64_t) blockAlign);
            const juce::int64 present = juce::jmax<juce::int64> (0, fileSize - body) / blockAlign;
            if (present < check.frames)
                markCutShort (check, present, check.frames);
            return;
        }
        in.setPosition (body + (juce::int64) size + (juce::int64) (size & 1));
    }
    check.problem = "has no audio data";
}

void checkAiff (juce::InputStream& in, juce::int64 fileSize, InputCheck& check)
{
    in.setPosition (12);
    int bits = 0;
    juce::int64 frames = -1;
    for (int chunks = 0; chunks < 1000; ++chunks)
    {
        uint8_t head[8];
        if (in.read (head, 8) != 8)
            break;
        const uint64_t size = be32 (head + 4);
        const auto body = in.getPosition();
        if (isTag (head, "COMM") && size >= 18)
        {
            uint8_t c[18];
            if (in.read (c, 18) != 18)
                break;
            check.channels = be16 (c);
            frames = be32 (c + 2);
            bits = be16 (c + 6);
            check.sampleRate = extendedToDouble (c + 8);
        }
        else if (isTag (head, "SSND") && size >= 8)
        {
            uint8_t s[8];
            if (frames < 0 || in.read (s, 8) != 8)
                return; // JUCE's reader decides
            check.dataStart = body + 8 + be32 (s);
            check.frames = frames;
            const int frameBytes = check.channels * ((bits + 7) / 8);
            if (frameBytes <= 0)
                return;
            const juce::int64 present = juce::jmax<juce::int64> (0, fileSize - check.dataStart) / frameBytes;
            if (present < frames)
                markCutShort (check, present, frames);
            return;
        }
        in.setPosition (body + (juce::int64) size + (juce::int64) (size & 1));
    }
    if (frames > 0)
        markCutShort (check, 0, frames);
}

// Decodes the whole stream once: libFLAC reports lost sync, bad frames and a
// wrong checksum, which a reader that fills gaps with silence hides.
struct FlacScan
{
    juce::InputStream* in = nullptr;
    juce::int64 decoded = 0, total = 0;
    bool damaged = false;

    static FLAC__StreamDecoderReadStatus read (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* self)
    {
        auto* scan = static_cast<FlacScan*> (self);
        const int n = scan->in->read (buffer, (int) juce::jmin<size_t> (*bytes, 1 << 20));
        *bytes = (size_t) juce::jmax (0, n);
        return n <= 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }
    static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const[], void* self)
    {
        auto* scan = static_cast<FlacScan*> (self);
        if (! scan->damaged)
            scan->decoded += frame->header.blocksize;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }
    static void metadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* m, void* self)
    {
        if (m->type == FLAC__METADATA_TYPE_STREAMINFO)
            static_cast<FlacScan*> (self)->total = (juce::int64) m->data.stream_info.total_samples;
    }
    static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* self)
    {
        static_cast<FlacScan*> (self)->damaged = true;
    }
};

// A FLAC stream may follow an ID3v2 tag (as an MP3 does): the stream's own
// marker after the tag tells them apart.
bool isTaggedFlac (juce::InputStream& in, const uint8_t* head)
{
    if (! (head[0] == 'I' && head[1] == 'D' && head[2] == '3'))
        return false;
    const juce::int64 tagBytes = 10 + ((head[6] & 0x7f) << 21 | (head[7] & 0x7f) << 14 | (head[8] & 0x7f) << 7 | (head[9] & 0x7f))
                                 + ((head[5] & 0x10) != 0 ? 10 : 0);
    uint8_t marker[4] = {};
    return in.setPosition (tagBytes) && in.read (marker, 4) == 4 && isTag (marker, "fLaC");
}

void checkFlac (juce::InputStream& in, InputCheck& check)
{
    in.setPosition (0);
    FlacScan scan;
    scan.in = &in;
    auto* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
        return;
    FLAC__stream_decoder_set_md5_checking (decoder, true);
    bool ok = FLAC__stream_decoder_init_stream (decoder, FlacScan::read, nullptr, nullptr, nullptr, nullptr, FlacScan::write,
                                                FlacScan::metadata, FlacScan::error, &scan)
              == FLAC__STREAM_DECODER_INIT_STATUS_OK;
    ok = ok && FLAC__stream_decoder_process_until_end_of_stream (decoder);
    const bool sumsMatch = FLAC__stream_decoder_finish (decoder); // false only when the checksum was checked and is wrong
    FLAC__stream_decoder_delete (decoder);

    check.frames = scan.total;
    if (! ok || scan.damaged || (scan.total > 0 && scan.decoded < scan.total))
        markCutShort (check, scan.decoded, scan.total);
    else if (! sumsMatch)
        check.problem = "is damaged: its samples do not match the checksum it carries";
}
} // namespace

InputCheck checkInput (juce::InputStream& in)
{
    InputCheck check;
    in.setPosition (0);
    uint8_t head[12] = {};
    const int n = in.read (head, 12);
    const auto size = in.getTotalLength();

    if (n >= 12 && (isTag (head, "RIFF") || isTag (head, "RF64")) && isTag (head + 8, "WAVE"))
    {
        check.container = InputCheck::Container::wav;
        checkWav (in, size, isTag (head, "RF64"), check);
    }
    else if (n >= 12 && isTag (head, "FORM") && (isTag (head + 8, "AIFF") || isTag (head + 8, "AIFC")))
    {
        check.container = InputCheck::Container::aiff;
        checkAiff (in, size, check);
    }
    else if (n >= 4 && (isTag (head, "fLaC") || (n >= 10 && isTaggedFlac (in, head))))
    {
        check.container = InputCheck::Container::flac;
        checkFlac (in, check);
    }
    return check;
}
