/*
 * Loads compiled sound scripts and interprets them as a small stack machine that starts sounds and
 * music. A CScriptCode holds the immutable bytes and strings and can be shared; each
 * CScriptContext has its own stack, variables, program position and the handles it started.
 * SndScriptRun drops finished handles, then lets CMachine execute until a wait, the end or an
 * error. It returns the milliseconds until the next run, or 0 when the script has ended and
 * nothing it started is still held. Instructions build up one play request, which a play
 * instruction consumes and largely resets.
 */
#include "Engine/sound/SndScript.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Random.h"
#include "Base/rtl/Riff.h"
#include "Engine/sound/SndCategory.h"
#include "Engine/sound/SndEnvironment.h"
#include "Engine/sound/SndMain.h"
#include "Engine/sound/SndMusic.h"
#include "Engine/sound/SndUtility.h"

namespace {

// Larger than any code position, so setting the program counter to it also ends the interpreter
// loop.
constexpr uint32_t kStopped = 0xffffffffu;
constexpr uint32_t kStackWords = 32;
constexpr uint32_t kVariables = 32;
// Instructions allowed in one run; it stops a script that loops without waiting.
constexpr uint32_t kRunLimit = 499;
// The caller's flags that a context keeps: SND_HANDLELESS, SND_FILTERED, SND_MUSIC_KEEP and
// SND_PRIORITY.
constexpr uint32_t kBaseMask = 0x80000000u | 0x10000u | 0x8000u | 0x2000u;

// Not changed after loading, so contexts share it by reference count.
class CScriptCode final : public CRefObject {
public:
    std::vector<uint8_t> code;
    std::vector<std::u16string> strings;
    std::u16string folder;
};

// The state of one running script, kept between runs. It owns its sound and music handles and one
// reference to the code.
class CScriptContext final : public CRefObject {
public:
    ~CScriptContext() override;
    void CloseAll(uint32_t fadeMs, bool stop);
    // Counts held handles, not audible sounds; SndScriptRun must drop the finished ones first for
    // the answer to be current.
    bool HasOutput() const { return !sounds.empty() || music; }

    CScriptCode* code = nullptr;
    SndPlayParams request{};
    std::vector<SndEnvelopePoint> env[3];  // volume, pitch, pan
    uint32_t baseFlags = 0;
    std::vector<HSound> sounds;
    HHandle music = nullptr;
    bool signal = false;
    uint32_t signalValue = 0xffffffffu;
    // 3 means not decided yet; the first sound played takes the mode from its category.
    uint32_t mode3d = 3;
    uint32_t pc = 0;
    int32_t stack[kStackWords] = {};
    uint32_t depth = 0;
    int32_t vars[kVariables] = {};
    std::unordered_map<uint32_t, uint32_t> params;
};

struct ScriptState {
    RandomGen random{};
    bool seeded = false;
};

ScriptState& pState() {
    static ScriptState s;
    // Seeds with 1 on first use, so random choices repeat from run to run unless SndScriptSeed is
    // called.
    if (!s.seeded) {
        RandomGenSeed(&s.random, 1);
        s.seeded = true;
    }
    return s;
}

// Gives up all handles. The fade applies to the sounds, and only when stop is true; music gets no
// fade argument, and its stream uses its own fade time when its handle object is destroyed.
void CScriptContext::CloseAll(uint32_t fadeMs, bool stop) {
    for (HSound h : sounds) {
        if (stop) SndStop(h, fadeMs);
        HandleClose(h);
    }
    sounds.clear();
    HandleCloseSafe(music);
    music = nullptr;
}

CScriptContext::~CScriptContext() {
    CloseAll(0, false);
    if (code) code->Release();
}

CScriptContext* pCtx(HSndScriptContext h) {
    auto* c = HandleGetAs<CScriptContext>(h, HANDLE_KEY_SNDSCRIPTCONTEXT);
    ASSERTMSG(c, "SndScript.cpp: script context handle does not resolve");
    return c;
}

// Random integer between two ordered signed bounds, both included.
int32_t pRandomBetween(int32_t lo, int32_t hi) {
    // Unsigned arithmetic covers ranges across zero: from -3 to 4 the span is 7, r is 0 to 7, and
    // the result is -3 to 4. For the full 32-bit range span + 1 would wrap to 0 and divide by
    // zero, so the raw number is used.
    uint32_t span = uint32_t(hi) - uint32_t(lo);
    uint32_t next = RandomGenNext(&pState().random);
    uint32_t r = span == 0xffffffffu ? next : next % (span + 1);
    return int32_t(uint32_t(lo) + r);
}

// One run of the interpreter over a context.
class CMachine {
public:
    explicit CMachine(CScriptContext& c) : m_c(c), m_code(c.code->code) {}
    uint32_t Run();

private:
    // Stops the script, but the current instruction still runs to its end. The helpers below
    // therefore return usable values even after a failure.
    void Fail() { m_c.pc = kStopped; }
    void Push(int32_t v) {
        if (m_c.depth >= kStackWords) return Fail();
        m_c.stack[m_c.depth++] = v;
    }
    // On an empty stack the script fails, but the depth becomes 1 so that the returned reference
    // is valid and a following Pop brings the depth back to 0.
    int32_t& Top() {
        if (m_c.depth == 0) {
            Fail();
            m_c.depth = 1;
        }
        return m_c.stack[m_c.depth - 1];
    }
    int32_t Pop() {
        int32_t v = Top();
        --m_c.depth;
        return v;
    }
    // Returns the low bound on failure, so the rest of the instruction still works with a value in
    // range.
    int32_t PopRange(int32_t lo, int32_t hi) {
        int32_t v = Pop();
        if (v < lo || v > hi) {
            Fail();
            return lo;
        }
        return v;
    }
    void AddPoint(uint32_t which, SndEnvelopePoint p);
    void PlayString(uint32_t index);
    void PlayMusic(uint32_t index, int32_t a, int32_t b, int32_t c);
    std::u16string FileName(uint32_t index) const;

    CScriptContext& m_c;
    const std::vector<uint8_t>& m_code;
};

// Keeps the times in rising order by ignoring a point earlier than the last one. Equal times are
// allowed and make a jump in level. A first point later than 0 is repeated at time 0: -600 mB at
// 2000 ms becomes -600 at 0 and -600 at 2000.
void CMachine::AddPoint(uint32_t which, SndEnvelopePoint p) {
    std::vector<SndEnvelopePoint>& pts = m_c.env[which];
    if (!pts.empty() && p.timeMs < pts.back().timeMs) return;
    if (pts.empty() && p.timeMs != 0) {
        SndEnvelopePoint first = p;
        first.timeMs = 0;
        pts.push_back(first);
    }
    pts.push_back(p);
}

// The index must already be checked against the string table. Names are relative to the script's
// own folder, if it has one.
std::u16string CMachine::FileName(uint32_t index) const {
    const std::u16string& s = m_c.code->strings[index];
    if (m_c.code->folder.empty()) return s;
    std::u16string name = m_c.code->folder;
    if (name.back() != u'\\' && name.back() != u'/') name += u'\\';
    return name + s;
}

void CMachine::PlayMusic(uint32_t index, int32_t a, int32_t b, int32_t c) {
    SndPlayParams& r = m_c.request;
    r.flags = (r.flags & ~SND_GROUP_MASK) | 3;
    if (index >= m_c.code->strings.size()) return;
    SndSetMusicScriptValues(uint32_t(a), uint32_t(b), uint32_t(c));
    // The old handle is closed before the new request, so a stream held only by this context
    // begins stopping first.
    HandleCloseSafe(m_c.music);
    m_c.music = nullptr;
    std::u16string name = FileName(index);
    // SndMusicPlay asserts that this flag is clear.
    r.flags &= ~SND_NO_HANDLE;
    m_c.music = SndMusicPlay(name.c_str(), &r);
}

// Plays one string as music or as a sound, depending on the request's group, then clears the
// settings so that the next play starts from the base flags.
void CMachine::PlayString(uint32_t index) {
    SndPlayParams& r = m_c.request;
    if ((r.flags & SND_GROUP_MASK) == 3) {
        r.flags |= SND_MUSIC_FILE_ONLY;
        PlayMusic(index, 0, 0, 0);
    } else {
        uint32_t flags = r.flags;
        if (m_c.mode3d == 3) {
            uint32_t id = (r.flags & SND_CATEGORY) ? r.categoryId : SndCategoryGetDefaultId();
            m_c.mode3d = SndCategoryGet(id)->Get3dMode();
            if (m_c.mode3d == 1) flags |= 0x1400;
            if (m_c.mode3d == 2) flags |= 0x1C00;
        }
        SndEnvelope* envs[3] = {&r.volumeEnv, &r.pitchEnv, &r.panEnv};
        for (uint32_t i = 0; i < 3; ++i) {
            // The envelopes point into the context's vectors. The play call copies the points, so
            // the vectors may be cleared only after it returns.
            envs[i]->points = m_c.env[i].empty() ? nullptr : m_c.env[i].data();
            envs[i]->count = uint32_t(m_c.env[i].size());
            envs[i]->index = 0;
            envs[i]->elapsedMs = 0;
        }
        SndPlayParams p = r;
        p.flags = flags;
        std::u16string name = FileName(index);
        // No handle means there is nothing to track, so the script goes on.
        if (HSound h = SndPlayEx(name.c_str(), &p)) m_c.sounds.push_back(h);
    }
    // Values such as pan and volume stay in the request, but their flags are gone until an
    // instruction sets them again.
    r.flags = m_c.baseFlags;
    for (uint32_t i = 0; i < 3; ++i) m_c.env[i].clear();
    r.volumeEnv = r.pitchEnv = r.panEnv = SndEnvelope{};
}

// Executes from the stored position. The result is the delay in milliseconds before the next run,
// or 0 when none is needed.
uint32_t CMachine::Run() {
    CScriptContext& c = m_c;
    SndPlayParams& r = c.request;
    const uint32_t size = uint32_t(m_code.size());
    uint32_t executed = 0;
    while (c.pc < size) {
        if (executed == kRunLimit) {
            Fail();
            break;
        }
        ++executed;
        const uint32_t at = c.pc;
        const uint8_t op = m_code[at];
        uint32_t operandSize = 0;
        if (op == SND_OP_PUSH_VAR || op == SND_OP_STORE_VAR) operandSize = 1;
        if (op == SND_OP_PUSH) operandSize = 4;
        if (op >= SND_OP_JUMP_IF_ZERO && op <= SND_OP_JUMP) operandSize = 2;
        // The operand is read through a bounded reader, so an instruction cut off by the end of
        // the code fails instead of reading past it.
        ByteReader rest(m_code.data() + at + 1, size - at - 1);
        ByteReader operand = rest.Sub(operandSize);
        if (op >= SND_OP_COUNT || !operand.Ok()) {
            Fail();
            break;
        }
        // Moved on before the instruction runs, so jumps can overwrite it and a wait resumes after
        // itself. A push at 10 has 4 operand bytes and continues at 15.
        c.pc = at + 1 + operandSize;
        switch (op) {
            case SND_OP_PUSH_VAR:
            case SND_OP_STORE_VAR: {
                uint32_t index = operand.U8();
                if (index >= kVariables) {
                    Fail();
                    index = 0;
                }
                if (op == SND_OP_PUSH_VAR)
                    Push(c.vars[index]);
                else
                    c.vars[index] = Top();
                break;
            }
            case SND_OP_PUSH:
                Push(operand.I32());
                break;
            case SND_OP_DROP:
                Pop();
                break;
            case SND_OP_ADD: {
                int32_t b = Pop();
                // Unsigned arithmetic makes overflow wrap instead of being undefined.
                Top() = int32_t(uint32_t(Top()) + uint32_t(b));
                break;
            }
            case SND_OP_SUBTRACT: {
                int32_t b = Pop();
                Top() = int32_t(uint32_t(Top()) - uint32_t(b));
                break;
            }
            case SND_OP_LESS: {
                int32_t b = Pop();
                Top() = Top() < b ? 1 : 0;
                break;
            }
            case SND_OP_JUMP_IF_ZERO:
            case SND_OP_JUMP_IF_NOT_ZERO: {
                int32_t v = Pop();
                // Jumps when the wanted and the actual zero test agree: for the not-zero form with
                // 5, both sides are false and it jumps. The check on kStopped keeps a failed pop
                // from being undone by the jump.
                if ((op == SND_OP_JUMP_IF_ZERO) == (v == 0) && c.pc != kStopped)
                    c.pc = operand.U16();
                break;
            }
            case SND_OP_JUMP:
                // Targets are absolute code positions; one past the end finishes the script.
                c.pc = operand.U16();
                break;
            case SND_OP_END:
                Fail();
                break;
            case SND_OP_WAIT:
                // 0 is out of range: the script stops, and the run still asks to
                // run again after the range's low end (1 ms).
                return uint32_t(PopRange(1, 300000));
            case SND_OP_RANDOM: {
                int32_t b = Pop(), a = Pop();
                // The script may give the bounds in either order.
                if (a > b) std::swap(a, b);
                Push(pRandomBetween(a, b));
                break;
            }
            case SND_OP_PLAY: {
                int32_t index = Pop();
                // A negative index turns into a large unsigned one and fails here too.
                if (uint32_t(index) >= c.code->strings.size()) {
                    Fail();
                    break;
                }
                PlayString(uint32_t(index));
                break;
            }
            case SND_OP_PAN:
                r.pan = float(PopRange(-100, 100)) / 100.0f;
                r.flags |= SND_PAN;
                break;
            case SND_OP_VOLUME:
                r.extraVolume = SndVolumeToMb(float(PopRange(0, 100)) / 100.0f);
                r.flags |= SND_EXTRA_VOLUME;
                break;
            case SND_OP_PITCH:
                r.pitch = float(PopRange(20, 200)) / 100.0f;
                r.flags |= SND_PITCH;
                break;
            case SND_OP_MODE_3D: {
                uint32_t m = uint32_t(Pop());
                // An unknown mode is ignored without stopping the script, and so is a 3D mode once
                // a pan is set.
                if (m > 2 || (m != 0 && (r.flags & SND_PAN))) break;
                r.flags &= ~0x1C00u;
                // Mode 1 sets SND_3D and SND_DISTANCE; mode 2 adds SND_MOVABLE.
                r.flags |= m == 0 ? 0 : (m == 1 ? 0x1400u : 0x1C00u);
                break;
            }
            case SND_OP_DISCARD_CHECKED:
                // The value is dropped, but one outside 0 to 4 still stops the script.
                PopRange(0, 4);
                break;
            case SND_OP_LOOP: {
                r.durationMs = uint32_t(Pop());
                // A nonzero time loops for that long. Zero asks for an endless loop, which is not
                // set when the context's base flags include SND_HANDLELESS.
                if (r.durationMs != 0)
                    r.flags |= SND_TIMED_LOOP;
                else if (!(c.baseFlags & 0x80000000u))
                    r.flags |= SND_LOOP;
                break;
            }
            // Takes the value from the top of the stack and the time from below it. The plain flag
            // is set along with the envelope flag.
            case SND_OP_VOLUME_POINT:
            case SND_OP_PAN_POINT:
            case SND_OP_PITCH_POINT: {
                SndEnvelopePoint p{};
                uint32_t which = 0;
                if (op == SND_OP_VOLUME_POINT) {
                    r.flags |= SND_EXTRA_VOLUME | SND_VOLUME_ENV;
                    p.mb = PopRange(-10000, 0);
                } else if (op == SND_OP_PAN_POINT) {
                    r.flags |= SND_PAN | SND_PAN_ENV;
                    p.value = float(PopRange(-100, 100)) / 100.0f;
                    which = 2;
                } else {
                    r.flags |= SND_PITCH | SND_PITCH_ENV;
                    p.value = float(PopRange(20, 200)) / 100.0f;
                    which = 1;
                }
                p.timeMs = uint32_t(Pop());
                AddPoint(which, p);
                break;
            }
            case SND_OP_VOLUME_DB:
                r.extraVolume = PopRange(-10000, 0);
                r.flags |= SND_EXTRA_VOLUME;
                break;
            case SND_OP_CATEGORY:
                // The group is replaced by the category's sound type, which also decides whether a
                // later play goes to music.
                r.flags = (r.flags & ~SND_GROUP_MASK) | SND_CATEGORY;
                r.categoryId = uint32_t(Pop());
                r.flags |= SndCategoryGet(r.categoryId)->GetSoundType();
                break;
            case SND_OP_PUSH_MUSIC_STATE:
                Push(int32_t(SndGetMusicState()));
                break;
            case SND_OP_PLAY_MUSIC: {
                // Popped in this order, so the script pushes the index last.
                int32_t index = Pop(), a = Pop(), b = Pop(), cc = Pop();
                PlayMusic(uint32_t(index), a, b, cc);
                break;
            }
            case SND_OP_WAIT_SILENCE:
                if (c.HasOutput()) {
                    // Goes back to this instruction, so the test is repeated on the next run, 500
                    // ms later.
                    c.pc = at;
                    return 500;
                }
                break;
            case SND_OP_EQUAL: {
                int32_t b = Pop();
                Top() = Top() == b ? 1 : 0;
                break;
            }
            case SND_OP_SIGNAL:
                // The value stays after SndScriptTakeSignal clears the flag.
                c.signalValue = uint32_t(Pop());
                c.signal = true;
                break;
            case SND_OP_PUSH_MUSIC_PLAYING:
                Push(c.music && SndMusicIsPlaying(c.music) ? 1 : 0);
                break;
            case SND_OP_STOP_ALL_MUSIC:
                SndMusicStopAll(0);
                break;
            case SND_OP_SET_MUSIC_STATE:
                SndSetMusicState(uint32_t(Pop()), 0);
                break;
            case SND_OP_PUSH_PRIORITY:
                // Pushes 0x2000 or 0, not 1 or 0.
                Push(int32_t(r.flags & SND_PRIORITY));
                break;
            case SND_OP_PUSH_MUSIC_VALUE:
                Push(int32_t(SndGetMusicValue()));
                break;
            case SND_OP_MUSIC_VALUE_BIT: {
                // The mask keeps the shift below 32, so 33 selects bit 1. The result is the bit in
                // place: bit 4 gives 16 when set.
                uint32_t n = uint32_t(Pop()) & 31;
                Push(int32_t((1u << n) & SndGetMusicValue()));
                break;
            }
            case SND_OP_SET_FILTERED:
                r.flags |= SND_FILTERED;
                break;
            case SND_OP_FIRE_EVENT:
                SndFireEvent(uint32_t(Pop()));
                break;
            case SND_OP_FADE_OUT_MUSIC:
                // A script value of -1 becomes 0xffffffff, which keeps the stream's own fade time.
                SndMusicFadeOut(uint32_t(Pop()));
                break;
            // Picks a number that differs from the last one if the range holds at least two
            // values. On a repeat it adds a small offset and wraps at the top: with 1 to 4 and
            // last 4, an offset of 1 gives 5, which wraps to 1. A range of one value returns that
            // value again.
            case SND_OP_RANDOM_NEW: {
                int32_t b = Pop(), a = Pop();
                if (a > b) std::swap(a, b);
                int64_t last = Pop();
                int64_t v = pRandomBetween(a, b);
                if (v == last) {
                    int64_t span = int64_t(b) - a - 1;
                    v += pRandomBetween(
                        1, int32_t(span > 1 ? (span > INT32_MAX ? INT32_MAX : span) : 1));
                    if (v > b) v = int64_t(a) + (v - b - 1);
                }
                Push(int32_t(v));
                break;
            }
            case SND_OP_NOT_EQUAL: {
                int32_t b = Pop();
                Top() = Top() != b ? 1 : 0;
                break;
            }
            case SND_OP_FADE_GROUP: {
                // Group and target are checked here: the fade itself asserts on them.
                uint32_t group = uint32_t(PopRange(0, 4));
                float target = float(PopRange(0, 100)) / 100.0f;
                uint32_t ms = uint32_t(Pop());
                SndFadeGroup(group, ms, target);
                break;
            }
            case SND_OP_FADE_OCCLUSION: {
                float target = float(PopRange(0, 100)) / 100.0f;
                uint32_t ms = uint32_t(Pop());
                SndOcclusionFade(ms, target);
                break;
            }
            case SND_OP_DISTANCE:
                // Scaled by 12, so 10 becomes 120.
                r.distance = float(Pop()) * 12.0f;
                break;
            case SND_OP_SET_CONTEXT_PARAM: {
                // The key is on top of the stack and the value below it.
                uint32_t key = uint32_t(Pop());
                c.params[key] = uint32_t(Pop());
                break;
            }
            case SND_OP_GET_CONTEXT_PARAM: {
                auto it = c.params.find(uint32_t(Pop()));
                // A key never set reads as 0.
                Push(it == c.params.end() ? 0 : int32_t(it->second));
                break;
            }
            case SND_OP_SET_PARAM: {
                // Popped in its own statement, because the order of evaluation of two arguments is
                // not fixed.
                uint32_t id = uint32_t(Pop());
                SndSetParam(id, uint32_t(Pop()));
                break;
            }
            case SND_OP_GET_PARAM:
                Push(int32_t(SndGetParam(uint32_t(Pop()))));
                break;
            default:
                Fail();
                break;
        }
    }
    c.pc = kStopped;
    // While handles remain, a run every 100 ms lets SndScriptRun drop them as they finish.
    return c.HasOutput() ? 100 : 0;
}

}  // namespace

// Returns null for null data or when the RIFF data cannot be opened. Strings and code are copied
// out, so the caller's data need not outlive the call.
HSndScriptCode SndScriptCodeCreate(const char16_t* name, const void* data, uint32_t size) {
    if (!data) return nullptr;
    HRiff riff = RiffOpen(RIFF_FLAG_BORROWED, size, data);
    if (!riff) return nullptr;
    auto* code = new CScriptCode;
    uint32_t bytes = 0;
    if (const uint8_t* p = RiffLockChunk(riff, 1, &bytes)) {
        // Strings one after another, each ended by a 0 character; chunk data may be
        // unaligned, and an unterminated tail is dropped.
        std::u16string cur;
        ByteReader in(p, bytes);
        for (;;) {
            char16_t ch = char16_t(in.U16());
            if (!in.Ok()) break;
            if (ch) {
                cur += ch;
            } else {
                // Empty strings are stored as well, since scripts refer to strings by position.
                code->strings.push_back(cur);
                cur.clear();
            }
        }
        RiffUnlockChunk(riff, 1);
    }
    if (const uint8_t* p = RiffLockChunk(riff, 2, &bytes)) {
        code->code.assign(p, p + bytes);
        RiffUnlockChunk(riff, 2);
    }
    // Guarantees that code running off its end meets an end instruction.
    code->code.push_back(SND_OP_END);
    HandleClose(riff);
    // Relative names resolve against the script's folder, stored without its last separator. A
    // name that maps to a file id gives no folder.
    if (name && name[0] && !FileNameToId(name)) {
        std::u16string n(name);
        size_t cut = n.find_last_of(u"\\/");
        if (cut != std::u16string::npos) code->folder = n.substr(0, cut);
    }
    return HandleCreate(code, "HSndScriptCode", HANDLE_KEY_SNDSCRIPTCODE, nullptr, nullptr);
}

HSndScriptContext SndScriptContextCreate(HSndScriptCode h, const Vector3* position, float distance,
                                         uint32_t flags) {
    auto* code = HandleGetAs<CScriptCode>(h, HANDLE_KEY_SNDSCRIPTCODE);
    ASSERTMSG(code, "SndScript.cpp: script code handle does not resolve");
    auto* c = new CScriptContext;
    // The context's own reference keeps the code alive after the caller closes the code handle.
    code->AddRef();
    c->code = code;
    // Other caller flags are dropped, and sounds start in group 1 until a category changes it.
    c->baseFlags = (flags & kBaseMask) | 1;
    c->request.flags = c->baseFlags;
    if (position) c->request.position = *position;
    c->request.distance = distance;
    return HandleCreate(c, "HSndScriptContext", HANDLE_KEY_SNDSCRIPTCONTEXT, nullptr, nullptr);
}

uint32_t SndScriptRun(HSndScriptContext h) {
    CScriptContext* c = pCtx(h);
    // After an erase the next handle moves into slot i, so i advances only when one is kept.
    for (size_t i = 0; i < c->sounds.size();) {
        if (!SndIsPlaying(c->sounds[i])) {
            HandleClose(c->sounds[i]);
            c->sounds.erase(c->sounds.begin() + long(i));
        } else {
            ++i;
        }
    }
    if (c->music && !SndMusicIsPlaying(c->music)) {
        HandleClose(c->music);
        c->music = nullptr;
    }
    if (c->pc == kStopped || c->pc >= c->code->code.size()) {
        c->pc = kStopped;
        return c->HasOutput() ? 100 : 0;
    }
    return CMachine(*c).Run();
}

// The script cannot continue from here; only SndScriptReset makes it run again, from the start.
void SndScriptStop(HSndScriptContext h, uint32_t fadeMs) {
    CScriptContext* c = pCtx(h);
    c->pc = kStopped;
    c->CloseAll(fadeMs, true);
}

// Rewinds the script and clears its stack and variables. Sound handles are closed without SndStop,
// and the context parameters keep their values.
void SndScriptReset(HSndScriptContext h) {
    CScriptContext* c = pCtx(h);
    c->CloseAll(0, false);
    c->pc = 0;
    c->depth = 0;
    for (int32_t& v : c->vars) v = 0;
}

// Moves the sounds already playing and sets the position for later ones.
void SndScriptSetPosition(HSndScriptContext h, const Vector3* position) {
    CScriptContext* c = pCtx(h);
    c->request.position = *position;
    for (HSound s : c->sounds) SndSetPosition(s, position);
}

// Affects only what is playing now; the volume is not stored for later sounds.
void SndScriptSetVolume(HSndScriptContext h, float volume) {
    CScriptContext* c = pCtx(h);
    for (HSound s : c->sounds) SndSetVolume(s, volume);
    if (c->music) SndMusicSetVolume(c->music, volume);
}

// Returns the level of the loudest sound, or 0 without sounds. Music is not included.
float SndScriptGetLevel(HSndScriptContext h) {
    float level = 0.0f;
    for (HSound s : pCtx(h)->sounds) {
        float v = SndGetSoundLevel(s);
        if (v > level) level = v;
    }
    return level;
}

void SndScriptSetParam(HSndScriptContext h, uint32_t key, uint32_t value) {
    pCtx(h)->params[key] = value;
}

// Reads and clears the flag, so each signal is reported once; signals raised between two calls
// merge into one.
bool SndScriptTakeSignal(HSndScriptContext h) {
    CScriptContext* c = pCtx(h);
    bool was = c->signal;
    c->signal = false;
    return was;
}

uint32_t SndScriptGetSignal(HSndScriptContext h) { return pCtx(h)->signalValue; }

// pState does its first-use seeding before this seed is applied, so the default cannot overwrite
// it later.
void SndScriptSeed(uint32_t seed) { RandomGenSeed(&pState().random, seed); }

bool SndScriptIsRunning(HSndScriptContext h) {
    CScriptContext* c = pCtx(h);
    return c->pc != kStopped && c->pc < c->code->code.size();
}

// Copies from the bottom of the stack, at most max values, but returns the full depth, which can
// be larger than max.
uint32_t SndScriptGetStack(HSndScriptContext h, int32_t* out, uint32_t max) {
    CScriptContext* c = pCtx(h);
    for (uint32_t i = 0; i < c->depth && i < max; ++i) out[i] = c->stack[i];
    return c->depth;
}

uint32_t SndScriptSoundCount(HSndScriptContext h) { return uint32_t(pCtx(h)->sounds.size()); }

// The handle still belongs to the context, and a later run closes it when the sound has ended; the
// caller must not close it.
HHandle SndScriptGetSound(HSndScriptContext h, uint32_t index) {
    CScriptContext* c = pCtx(h);
    return index < c->sounds.size() ? c->sounds[index] : nullptr;
}
