# Project-wide compiler settings, applied to every target through keelsight_settings.
add_library(keelsight_settings INTERFACE)
target_compile_options(keelsight_settings INTERFACE -Wall -Wextra)
if(KEELSIGHT_WERROR)
  target_compile_options(keelsight_settings INTERFACE -Werror)
endif()
if(KEELSIGHT_SANITIZE)
  target_compile_options(keelsight_settings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(keelsight_settings INTERFACE -fsanitize=address,undefined)
endif()

# Sources of a layer: every .cpp in its folder.
function(keelsight_glob_sources out dir)
  file(GLOB _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${_srcs} PARENT_SCOPE)
endfunction()

if(KEELSIGHT_FUZZ)
  target_compile_options(keelsight_settings INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(keelsight_settings INTERFACE -fsanitize=address,undefined)
endif()

# A layer library from every .cpp in dir: static when there are sources, an interface otherwise.
# Usage: keelsight_layer_library(name dir [dependencies...])
function(keelsight_layer_library name dir)
  keelsight_glob_sources(_srcs ${dir})
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${dir})
    target_link_libraries(${name} PUBLIC keelsight_settings ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${dir})
    target_link_libraries(${name} INTERFACE keelsight_settings ${ARGN})
  endif()
endfunction()
