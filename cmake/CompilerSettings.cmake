# Project-wide compiler settings, applied to every target through keelsight_settings: warnings,
# the sanitizers, the fuzzing instrumentation, and the include root (every include is written from
# the repository root, e.g. "link/model/device.h").
add_library(keelsight_settings INTERFACE)
target_include_directories(keelsight_settings INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(keelsight_settings INTERFACE -Wall -Wextra)
if(KEELSIGHT_WERROR)
  target_compile_options(keelsight_settings INTERFACE -Werror)
endif()
if(KEELSIGHT_SANITIZE)
  target_compile_options(keelsight_settings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(keelsight_settings INTERFACE -fsanitize=address,undefined)
endif()
if(KEELSIGHT_FUZZ)
  target_compile_options(keelsight_settings INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(keelsight_settings INTERFACE -fsanitize=address,undefined)
endif()
