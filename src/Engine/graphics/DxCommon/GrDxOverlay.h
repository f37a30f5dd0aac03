#pragma once
// The performance overlay of the Direct3D back ends, written once over the
// device interface: graph objects per perf-graph id (layout in GrPerfHud.h),
// the GDI text textures, the draw over the finished frame and the key input.
// A back end instantiates GrDxOverlay with traits that name its types and the
// calls that differ between the Direct3D versions:
//   Device, Texture, LockedRect                 the back end's types
//   kLineList, kLineStrip, kTriangleList        primitive types
//   SetFormat(device, fvf)                      vertex format without a shader
//   CreateTexture(device, w, h, Texture**)      a managed A8R8G8B8 texture
//   Prepare(device), Finish(device)             states before, caches after a draw
// Windows only (GDI); it includes no Direct3D header.

#include <windows.h>

#include <concepts>
#include <cstdint>
#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/GrPerfHud.h"

// The traits contract of the overlay (above): a missing member fails the
// instantiation with its name.
template <class T>
concept GrDxOverlayTraits = requires(typename T::Device* d, typename T::Texture** out, DWORD fvf,
                                     UINT n) {
    typename T::Device;
    typename T::Texture;
    typename T::LockedRect;
    T::kLineList;
    T::kLineStrip;
    T::kTriangleList;
    T::SetFormat(d->d3d, fvf);
    { T::CreateTexture(d, n, n, out) } -> std::convertible_to<HRESULT>;
    T::Prepare(d);
    T::Finish(d);
};

template <GrDxOverlayTraits T>
struct GrDxOverlay {
    using Device = typename T::Device;
    using Texture = typename T::Texture;

    static constexpr uint32_t kPerfGraphType = 7;
    // XYZRHW | DIFFUSE, and the same with one texture coordinate set.
    static constexpr DWORD kFvfLine = 0x004 | 0x040;
    static constexpr DWORD kFvfLabel = 0x004 | 0x040 | 0x100;

    // Record 14 (on/off): creates the overlay on the first "on".
    static uint32_t Switch(Device* d, const uint32_t* record) {
        ASSERTMSG(d->d3d != nullptr, "overlay switch without a Direct3D device");
        if (d->lost) return DDI_RESULT_LOST;
        if (record[2] == 0) {
            if (d->overlay) d->overlay->enabled = 0;
            return DDI_RESULT_OK;
        }
        if (d->overlay == nullptr) d->overlay = new PerfHud;
        d->overlay->enabled = 1;
        return DDI_RESULT_OK;
    }

    // Record 30 (graph id, samples): ignored without an overlay.
    static uint32_t Sample(Device* d, const uint32_t* record) {
        PerfHud* hud = d->overlay;
        if (hud == nullptr) return DDI_RESULT_OK;
        ByteReader r(record, record[0]);
        r.Skip(8);
        const uint32_t id = r.U32();
        const auto* samples = reinterpret_cast<const float*>(DdiGetPtr(r));
        if (id == 0 || samples == nullptr) return DDI_RESULT_OK;
        if (id >= hud->graphs.size() || hud->graphs[id] == nullptr) {
            PerfHudGraph* g = NewGraph(d, id);
            if (g == nullptr) return DDI_RESULT_OK;
            if (id >= hud->graphs.size()) hud->graphs.resize(id + 1, nullptr);
            hud->graphs[id] = g;
            if (d->cb->idSetResident) d->cb->idSetResident(d->id, kPerfGraphType, id);
        }
        PerfHudSample(hud->graphs[id], samples);
        return DDI_RESULT_OK;
    }

    // Release notice of a perf graph id.
    static void Release(Device* d, uint32_t id) {
        if (d->overlay == nullptr) return;
        if (PerfHudGraph* g = PerfHudRemove(d->overlay, id)) FreeGraph(g);
    }

    // Draws the current graph when the overlay is on.
    static void Draw(Device* d) {
        PerfHud* hud = d->overlay;
        if (hud == nullptr || !hud->enabled || d->d3d == nullptr || d->lost) return;
        if (hud->current == 0) PerfHudSelect(hud, true);
        if (hud->current == 0) return;
        T::Prepare(d);
        DrawGraph(d, hud->graphs[hud->current]);
        // The draws above replaced the shader, format and stream of the batches.
        T::Finish(d);
        d->streamBuffer = nullptr;
        d->streamStride = 0;
    }

    // Deletes the overlay with its graphs and textures.
    static void Delete(Device* d) {
        if (d->overlay == nullptr) return;
        for (PerfHudGraph* g : d->overlay->graphs)
            if (g) FreeGraph(g);
        delete d->overlay;
        d->overlay = nullptr;
    }

    // WM_CHAR (Tab) and WM_SYSCHAR from the game window; nothing without an overlay.
    static void Key(Device* d, UINT message, WPARAM ch) {
        PerfHud* hud = d->overlay;
        if (hud == nullptr) return;
        if (message == WM_CHAR) {
            if (ch == 9) PerfHudSelect(hud, GetKeyState(VK_SHIFT) >= 0);
            return;
        }
        if (message != WM_SYSCHAR || !PerfHudToggle(hud, static_cast<uint32_t>(ch))) return;
        const PerfHudGraph* g = hud->graphs[hud->current];
        if (d->cb && d->cb->perfGraphSetMask) d->cb->perfGraphSetMask(g->id, g->toggleMask);
    }

    // A 128-texel-wide A8R8G8B8 texture with one 16-row line of white text per
    // entry (alpha from the rendered text); null when it cannot be created.
    static Texture* TextTexture(Device* d, const std::vector<std::u16string>& lines) {
        const UINT width = kPerfHudTextWidth;
        const UINT height = PerfHudTextHeight(static_cast<uint32_t>(lines.size()));
        Texture* tex = nullptr;
        if (FAILED(T::CreateTexture(d, width, height, &tex)) || tex == nullptr) return nullptr;
        HFONT font =
            CreateFontW(16, 0, 0, 0, 0, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Verdana");
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = static_cast<LONG>(width);
        bi.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap && bits) {
            HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
            HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
            SetTextColor(dc, RGB(255, 255, 255));
            SetBkColor(dc, RGB(0, 0, 0));
            RECT all{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            for (size_t i = 0; i < lines.size(); ++i)
                TextOutW(dc, 0, static_cast<int>(16 * i),
                         reinterpret_cast<LPCWSTR>(lines[i].c_str()),
                         static_cast<int>(lines[i].size()));
            GdiFlush();
            typename T::LockedRect locked{};
            if (SUCCEEDED(tex->LockRect(0, &locked, nullptr, 0))) {
                const auto* src = static_cast<const uint8_t*>(bits);
                for (UINT y = 0; y < height; ++y) {
                    auto* row = static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch;
                    for (UINT x = 0; x < width; ++x) {
                        const uint32_t red = src[(y * width + x) * 4 + 2];
                        ByteStore32(row + 4 * x, 0x00FFFFFFu | (red << 24));
                    }
                }
                tex->UnlockRect(0);
            }
            if (oldFont) SelectObject(dc, oldFont);
            SelectObject(dc, oldBitmap);
        }
        if (bitmap) DeleteObject(bitmap);
        if (font) DeleteObject(font);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        return tex;
    }

private:
    static void FreeGraph(PerfHudGraph* g) {
        for (void*& t : g->textures) {
            if (t) static_cast<Texture*>(t)->Release();
            t = nullptr;
        }
        delete g;
    }

    static PerfHudGraph* NewGraph(Device* d, uint32_t id) {
        if (d->cb == nullptr || d->cb->perfGraphGetInfo == nullptr) return nullptr;
        const char16_t* title = nullptr;
        uint32_t seriesCount = 0;
        const char16_t* const* names = nullptr;
        const uint32_t* colours = nullptr;
        float range[2] = {0, 1};
        uint32_t toggleCount = 0;
        const char16_t* const* toggles = nullptr;
        uint32_t mask = 0;
        d->cb->perfGraphGetInfo(id, &title, &seriesCount, &names, &colours, range, &toggleCount,
                                &toggles, &mask);
        if (seriesCount == 0 || colours == nullptr) return nullptr;
        auto* g = new PerfHudGraph;
        PerfHudGraphDescribe(g, id, title, seriesCount, names, colours, range, toggleCount, toggles,
                             mask);
        return g;
    }

    // Creates the label textures a graph still lacks.
    static void MakeTextures(Device* d, PerfHudGraph* g) {
        for (uint32_t k = 0; k < PERFHUD_LABEL_SETS; ++k) {
            if (g->textures[k] || g->text[k].empty()) continue;
            g->textures[k] = TextTexture(d, g->text[k]);
        }
    }

    static void DrawGraph(Device* d, PerfHudGraph* g) {
        auto* dev = d->d3d;
        if (!PerfHudLayout(g, d->bbWidth, d->bbHeight)) return;
        MakeTextures(d, g);
        if (FAILED(dev->BeginScene())) return;
        dev->SetTexture(0, nullptr);
        T::SetFormat(dev, kFvfLine);
        if (g->lines.size() >= 2)
            dev->DrawPrimitiveUP(T::kLineList, static_cast<UINT>(g->lines.size() / 2),
                                 g->lines.data(), sizeof(PerfHudVertex));
        for (const std::vector<PerfHudVertex>& s : g->series)
            if (s.size() >= 2)
                dev->DrawPrimitiveUP(T::kLineStrip, static_cast<UINT>(s.size() - 1), s.data(),
                                     sizeof(PerfHudVertex));
        T::SetFormat(dev, kFvfLabel);
        for (uint32_t k : {PERFHUD_VALUES, PERFHUD_TITLES, PERFHUD_SERIES, PERFHUD_TOGGLES}) {
            const std::vector<PerfHudTexVertex>& q = g->quads[k];
            if (q.empty() || g->textures[k] == nullptr) continue;
            dev->SetTexture(0, static_cast<Texture*>(g->textures[k]));
            dev->DrawPrimitiveUP(T::kTriangleList, static_cast<UINT>(q.size() / 3), q.data(),
                                 sizeof(PerfHudTexVertex));
        }
        dev->SetTexture(0, nullptr);
        dev->EndScene();
    }
};
