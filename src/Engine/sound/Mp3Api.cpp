#include "Engine/sound/Mp3Api.h"

#include <atomic>
#include <cstring>

#include <mpg123.h>

#include "Base/rtl/EdAssert.h"

namespace {

// Bytes handed to the decoder at a time; it keeps only what it has not yet
// consumed, so a stream costs little memory beside the caller's data.
constexpr uint32_t kFeedBytes = 16384;

std::atomic<bool> g_ready{false};

mpg123_handle* Handle(Mp3State* s) { return s->handle; }

// The next frame into *audio/*bytes: MPG123_OK, MPG123_NEW_FORMAT, or
// anything else for the end or an error. Feeds more data when asked.
int NextFrame(Mp3State* s, unsigned char** audio, size_t* bytes) {
    for (;;) {
        off_t num = 0;
        int rc = mpg123_decode_frame(Handle(s), &num, audio, bytes);
        if (rc != MPG123_NEED_MORE) return rc;
        if (s->fed >= s->size) return MPG123_DONE;
        uint32_t n = s->size - s->fed;
        if (n > kFeedBytes) n = kFeedBytes;
        if (mpg123_feed(Handle(s), s->data + s->fed, n) != MPG123_OK) return MPG123_ERR;
        s->fed += n;
    }
}

}  // namespace

void Mp3Init() {
    if (g_ready.exchange(true)) return;
    mpg123_init();
}

bool Mp3Open(Mp3State* state, const uint8_t* data, uint32_t size, SndWaveFormat* format) {
    ASSERTMSG(g_ready.load(), "Mp3Api: Mp3Init has not run");
    Mp3Close(state);
    std::memset(state, 0, sizeof *state);
    if (!data || size == 0) return false;
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return false;
    state->handle = mh;
    state->data = data;
    state->size = size;
    mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Signed 16-bit at the stream's own rate and channel count only.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(mh) != MPG123_OK) {
        Mp3Close(state);
        return false;
    }
    unsigned char* audio = nullptr;
    size_t bytes = 0;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (NextFrame(state, &audio, &bytes) != MPG123_NEW_FORMAT ||
        mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK ||
        encoding != MPG123_ENC_SIGNED_16 || (channels != 1 && channels != 2) || rate <= 0) {
        Mp3Close(state);
        return false;
    }
    state->channels = static_cast<uint32_t>(channels);
    state->rate = static_cast<uint32_t>(rate);
    if (format) {
        format->formatTag = 1;
        format->channels = static_cast<uint16_t>(channels);
        format->samplesPerSec = state->rate;
        format->bitsPerSample = 16;
        format->blockAlign = static_cast<uint16_t>(channels * 2);
        format->avgBytesPerSec = state->rate * format->blockAlign;
        format->extraSize = 0;
    }
    return true;
}

void Mp3Close(Mp3State* state) {
    if (state->handle) mpg123_delete(Handle(state));
    state->handle = nullptr;
}

int32_t Mp3Decode(Mp3State* state, uint8_t** out, uint32_t* left) {
    ASSERTMSG(g_ready.load(), "Mp3Api: Mp3Init has not run");
    ASSERT(state && out && left);
    if (!state->handle) return 0;
    unsigned char* audio = nullptr;
    size_t bytes = 0;
    // A format change inside the stream ends it: the PCM so far has one layout.
    if (NextFrame(state, &audio, &bytes) != MPG123_OK) return 0;
    if (bytes == 0) return 0;
    if (bytes > *left) return -2;
    std::memcpy(*out, audio, bytes);
    *out += bytes;
    *left -= static_cast<uint32_t>(bytes);
    return 1;
}

uint32_t Mp3FrameBytes(uint32_t rate, uint32_t channels, uint32_t bytesPerSample) {
    ASSERT(channels == 1 || channels == 2);
    ASSERT(bytesPerSample == 2);
    return (rate < 32000 ? 576u : 1152u) * channels * 2;
}
