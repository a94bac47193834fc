# The Win32 window's tests, run under wine on a virtual X screen of their
# own (wine_xvfb_test.sh), one at a time: they share the wine prefix, whose
# desktop process must not outlive its screen.
add_executable(win32_form_test win32_form_test.cpp)
target_link_libraries(win32_form_test PRIVATE keldo::window_start_common keldo::test_support
                      comctl32 keldo::warnings GTest::gtest GTest::gtest_main)
target_compile_definitions(win32_form_test PRIVATE
  KELDO_TAVRUNE_BINARY="$<TARGET_FILE:tavrune>" KELDO_PROJECT_VERSION="${PROJECT_VERSION}"
  KELDO_PROJECT_VERSION_WIDE=L"${PROJECT_VERSION}")
add_dependencies(win32_form_test tavrune)
# MAINICON and the manifest, as the program carries them.
keldo_add_windows_resources(win32_form_test)
target_sources(win32_form_test PRIVATE ${PROJECT_BINARY_DIR}/src/gui/tavrune_manifest.rc)
add_test(NAME gui_win32_form_test
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine_xvfb_test.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
          $<TARGET_FILE:win32_form_test>)
set_tests_properties(gui_win32_form_test PROPERTIES RUN_SERIAL ON TIMEOUT 300
  SKIP_RETURN_CODE 77)
# The design scaled for displays of other resolutions.
foreach(pixels_per_inch 120 144)
  set(test gui_win32_scaled_window_${pixels_per_inch})
  add_test(NAME ${test}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine_xvfb_test.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
            $<TARGET_FILE:win32_form_test> --gtest_filter=Win32ScaledWindow.*)
  set_tests_properties(${test} PROPERTIES RUN_SERIAL ON TIMEOUT 120 SKIP_RETURN_CODE 77
    ENVIRONMENT "KELDO_WINE_PIXELS_PER_INCH=${pixels_per_inch}")
endforeach()

# The real program under wine with real input (xdotool): Start writes the
# native companion's units byte for byte, a failure box keeps the earlier
# units, screenshots of the window and of the box.
set(keldo_native ${CMAKE_BINARY_DIR}/host)
add_test(NAME gui_wine_desktop_run
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine_desktop_run.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
          $<TARGET_FILE:tavrune> ${keldo_native}/tools/sample_data/keldo-sample
          ${keldo_native}/src/cli/tavrune-convert ${CMAKE_CURRENT_BINARY_DIR}/tavrune-wine-window.png)
set_tests_properties(gui_wine_desktop_run PROPERTIES RUN_SERIAL ON TIMEOUT 300
  SKIP_RETURN_CODE 77)
