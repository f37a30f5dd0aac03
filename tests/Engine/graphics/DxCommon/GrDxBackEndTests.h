#pragma once
// Tests both back ends share beyond the real device and overlay suites, on
// the recording device: the library binding's failures and the game window's
// class, taken over from another procedure only once that procedure's
// windows are gone.
//
// A back end's test folder instantiates the suites with the traits of
// GrDxOverlayWineTests.h plus:
//   using D3D = IDirect3D8;                // the version's Direct3D interface
//   static constexpr auto kRecorderCreate;  // the recorder's Direct3DCreate8 or 9
//   static constexpr const char* kLoadFault;  // the log line of a fault while binding
//   static constexpr WNDPROC kWindowProc;  // the game window's procedure
//   INSTANTIATE_TYPED_TEST_SUITE_P(Dx8, GrDxBindTest, B);
//   INSTANTIATE_TYPED_TEST_SUITE_P(Dx8, GrDxWindowClassTest, B);

#include <gtest/gtest.h>

#include <windows.h>

#include "Engine/graphics/DxCommon/GrDxRec.h"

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
