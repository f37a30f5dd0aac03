#pragma once
// Tests both back ends share beyond the real device and overlay suites, on
// the recording device: the record walk's answers to unused opcodes and
// broken size words, the library binding's failures and the game window's
// class, taken over from another procedure only once that procedure's
// windows are gone.
//
// A back end's test folder instantiates the suites with the traits of
// GrDxOverlayWineTests.h plus:
//   using D3D = IDirect3D8;                // the version's Direct3D interface
//   static constexpr auto kRecorderCreate;  // the recorder's Direct3DCreate8 or 9
//   static constexpr const char* kLoadFault;  // the log line of a fault while binding
//   static constexpr WNDPROC kWindowProc;  // the game window's procedure
//   INSTANTIATE_TYPED_TEST_SUITE_P(Dx8, GrDxDdiTest, B);
//   INSTANTIATE_TYPED_TEST_SUITE_P(Dx8, GrDxBindTest, B);
//   INSTANTIATE_TYPED_TEST_SUITE_P(Dx8, GrDxWindowClassTest, B);

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "Engine/graphics/DxCommon/GrDxRec.h"

template <class B>
class GrDxDdiTest : public B::Fixture {};

TYPED_TEST_SUITE_P(GrDxDdiTest);

// Opcodes the back end does not use answer 9, as the other back ends answer
// them, and the walk goes on.
TYPED_TEST_P(GrDxDdiTest, UnusedOpcodesGiveNineAndTheWalkGoesOn) {
    using B = TypeParam;
    for (uint32_t op : {uint32_t(DDI_OP_UNUSED_19), uint32_t(DDI_OP_MATERIAL),
                        uint32_t(DDI_OP_UNUSED_31), 35u, 36u, 1000u}) {
        SCOPED_TRACE(op);
        uint32_t flags = 0, mem = 0;
        // The unused record is followed by an adapter query, which still runs.
        EXPECT_EQ(RecBuf().Op(op).Query(0, 0, nullptr, &flags, &mem).Run(0), 0u);
        B::ExpectAdapter(flags, mem);
        EXPECT_EQ(RecBuf().Query(0, 0, nullptr, nullptr, nullptr).Op(op).Run(0), 9u);
    }
}

TYPED_TEST_P(GrDxDdiTest, BadSizeWordsStopTheWalk) {
    struct Case {
        const char* name;
        std::vector<uint32_t> bad;
    } cases[] = {
        {"zero", {0, DDI_OP_QUERY_ADAPTER}},
        {"below eight", {4, DDI_OP_QUERY_ADAPTER}},
        {"not a multiple of four", {10, 19, 0}},
        {"shorter than its opcode", {12, DDI_OP_FOG, 0}},
        {"past the end", {64, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecLogLines().clear();
        uint32_t before = 0, after = 0;
        RecBuf b;
        b.Query(0, 0, nullptr, &before, nullptr);
        for (uint32_t w : c.bad) b.Raw({w});
        // "past the end" must really lie past the end: no query after it then.
        if (c.bad[0] != 64) b.Query(0, 0, nullptr, &after, nullptr);
        EXPECT_EQ(b.Run(0), 9u);
        EXPECT_NE(before, 0u);
        EXPECT_EQ(after, 0u);
        EXPECT_TRUE(RecLogged("the buffer ends here"));
    }
    // On a device too: a fog record shorter than its fields leaves the fog off.
    auto* d = this->CreateDevice();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(RecBuf().Raw({12, DDI_OP_FOG, 0}).Run(1), 9u);
    EXPECT_FALSE(d->fogOn);
}

REGISTER_TYPED_TEST_SUITE_P(GrDxDdiTest, UnusedOpcodesGiveNineAndTheWalkGoesOn,
                            BadSizeWordsStopTheWalk);

template <class B>
class GrDxBindTest : public B::Fixture {
protected:
    // A library whose Direct3DCreate raises an access violation.
    static typename B::D3D* WINAPI FaultingCreate(UINT) {
        RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
        return nullptr;
    }
};

TYPED_TEST_SUITE_P(GrDxBindTest);

// No library: the queries, the mode enumeration and the creation answer 5; an
// adapter that is not there answers 4.
TYPED_TEST_P(GrDxBindTest, NoLibraryGivesFiveAndNoAdapterFour) {
    RecD3D().createNull = true;
    uint32_t flags = 0, w, h, bits, refresh;
    EXPECT_EQ(RecBuf().Query(0, 0, nullptr, &flags, nullptr).Run(0), 5u);
    EXPECT_EQ(RecBuf().Mode(0, 0, &w, &h, &bits, &refresh).Run(0), 5u);
    EXPECT_EQ(RecBuf().Create(0).Run(1), 5u);
    this->Destroy(1);
    RecD3D().createNull = false;
    EXPECT_EQ(RecBuf().Query(3, 0, nullptr, &flags, nullptr).Run(0), 4u);
}

TYPED_TEST_P(GrDxBindTest, AFaultWhileBindingIsLoggedAndTheBindingFails) {
    using B = TypeParam;
    this->m_hooks.create = this->FaultingCreate;
    B::SetHooks(&this->m_hooks);
    uint32_t flags = 0;
    EXPECT_EQ(RecBuf().Query(0, 0, nullptr, &flags, nullptr).Run(0), 5u);
    EXPECT_TRUE(RecLogged(B::kLoadFault));
    // A later binding with a working library goes through.
    this->m_hooks.create = B::kRecorderCreate;
    B::SetHooks(&this->m_hooks);
    EXPECT_EQ(RecBuf().Query(0, 0, nullptr, &flags, nullptr).Run(0), 0u);
}

TYPED_TEST_P(GrDxBindTest, AFaultInsideCreateDeviceIsOneFailedAttempt) {
    RecD3D().createFaults = {true};
    auto* d = this->CreateDevice();
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->d3d, nullptr);
    // The faulting attempt, then the next one that made the device.
    EXPECT_EQ(RecCalls().creates.size(), 2u);
    this->Destroy();
}

REGISTER_TYPED_TEST_SUITE_P(GrDxBindTest, NoLibraryGivesFiveAndNoAdapterFour,
                            AFaultWhileBindingIsLoggedAndTheBindingFails,
                            AFaultInsideCreateDeviceIsOneFailedAttempt);

template <class B>
class GrDxWindowClassTest : public B::Fixture {
protected:
    static LRESULT CALLBACK OtherProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        return DefWindowProcW(w, m, wp, lp);
    }
};

TYPED_TEST_SUITE_P(GrDxWindowClassTest);

// The class name is shared with the other back end, whose procedure would take
// this back end's device for its own: while a window of the other procedure
// lives no window is made; once it is gone the class is taken over, so this
// back end's procedure handles its windows.
TYPED_TEST_P(GrDxWindowClassTest, ClassOfAnotherProcedureIsTakenOverOnlyOnceItsWindowsAreGone) {
    using B = TypeParam;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    UnregisterClassW(L"Halvoric_Dx_Window_Class", instance);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = this->OtherProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"Halvoric_Dx_Window_Class";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND other = CreateWindowExW(0, L"Halvoric_Dx_Window_Class", L"other", WS_OVERLAPPEDWINDOW, 0,
                                 0, 64, 64, nullptr, nullptr, instance, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(RecBuf().Create(0).Run(1), uint32_t{DDI_RESULT_NO_DEVICE});
    ASSERT_NE(B::GetDevice(1), nullptr);
    EXPECT_EQ(B::GetDevice(1)->window, nullptr);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(other, GWLP_WNDPROC)), this->OtherProc);
    this->Destroy(1);
    DestroyWindow(other);
    auto* d = this->CreateDevice();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->window, nullptr);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(d->window, GWLP_WNDPROC)),
              B::kWindowProc);
    EXPECT_EQ(GetWindowLongPtrW(d->window, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(d));
}

REGISTER_TYPED_TEST_SUITE_P(GrDxWindowClassTest,
                            ClassOfAnotherProcedureIsTakenOverOnlyOnceItsWindowsAreGone);
