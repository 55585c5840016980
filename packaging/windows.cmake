# The Windows folder, zip and installer: the program with the Qt libraries
# and plugins it loads and the MinGW runtime, stripped, beside it; the icon
# drawn from the same pictures as on Linux; an NSIS installer with a
# Start-menu entry, an uninstaller and the licence text.

# The icon at the sizes Explorer, the taskbar and the Start menu use.
find_program(CONVERT convert REQUIRED)
set(kelvoria_ico ${CMAKE_BINARY_DIR}/kelvoria-shutter-display.ico)
add_custom_command(
  OUTPUT ${kelvoria_ico}
  COMMAND ${CONVERT} ${pictures}/icon.png ${pictures}/icon-48.png ${pictures}/icon-256.png ${kelvoria_ico}
  DEPENDS ${pictures}/icon.png ${pictures}/icon-48.png ${pictures}/icon-256.png
  COMMENT "Icon kelvoria-shutter-display.ico"
  VERBATIM)
add_custom_target(kelvoria-icon DEPENDS ${kelvoria_ico})
set(KELVORIA_ICO ${kelvoria_ico})
string(REPLACE "." "," KELVORIA_VERSION_COMMAS "${PROJECT_VERSION}")
configure_file(kelvoria-shutter-display.rc.in ${CMAKE_BINARY_DIR}/kelvoria-shutter-display.rc @ONLY)
target_sources(kelvoria-shutter-display PRIVATE ${CMAKE_BINARY_DIR}/kelvoria-shutter-display.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/kelvoria-shutter-display.rc PROPERTIES
  OBJECT_DEPENDS ${kelvoria_ico})
add_dependencies(kelvoria-shutter-display kelvoria-icon)

# What the program loads besides the system's own libraries: the Qt libraries
# it imports, the platform plugin and the native style, and the MinGW runtime.
set(runtime_files
  $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
  $<TARGET_FILE:Qt6::SerialPort>)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    message(FATAL_ERROR "The MinGW runtime's ${dll} is not where the compiler says")
  endif()
  get_filename_component(found "${found}" REALPATH)
  list(APPEND runtime_files ${found})
endforeach()

set(runtime_dir ${CMAKE_BINARY_DIR}/runtime)
set(copied ${runtime_dir}/platforms/$<TARGET_FILE_NAME:Qt6::QWindowsIntegrationPlugin>
           ${runtime_dir}/styles/$<TARGET_FILE_NAME:Qt6::QWindowsVistaStylePlugin>)
foreach(file ${runtime_files})
  if(file MATCHES "^\\$<TARGET_FILE:(.*)>$")
    list(APPEND copied ${runtime_dir}/$<TARGET_FILE_NAME:${CMAKE_MATCH_1}>)
  else()
    get_filename_component(name ${file} NAME)
    list(APPEND copied ${runtime_dir}/${name})
  endif()
endforeach()

# Copied and stripped in the build tree, so that the installed folder, the zip
# and the installer all carry the stripped files.
add_custom_target(kelvoria-runtime ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${runtime_dir}/platforms ${runtime_dir}/styles
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${runtime_files} ${runtime_dir}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> ${runtime_dir}/platforms
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> ${runtime_dir}/styles
  COMMAND ${CMAKE_STRIP} --strip-unneeded ${copied}
  COMMENT "Qt libraries, plugins and MinGW runtime, stripped"
  VERBATIM)
install(DIRECTORY ${runtime_dir}/ DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES copyright DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME copyright.txt)

set(CPACK_GENERATOR "ZIP;NSIS")
set(CPACK_PACKAGE_FILE_NAME ${app_id}-${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Kelvoria Shutter Display")
set(CPACK_PACKAGE_EXECUTABLES kelvoria-shutter-display "Kelvoria Shutter Display")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/copyright)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
# A 64-bit installer for a 64-bit program: it runs where the program runs
# (also under a Wine without 32-bit support) and sees the 64-bit registry.
# The files' own times are not stored in it: the same sources make the same
# installer, whenever they were unpacked.
set(CPACK_NSIS_DEFINES "Target amd64-unicode\nSetDateSave off")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME "Kelvoria Shutter Display")
set(CPACK_NSIS_PACKAGE_NAME "Kelvoria Shutter Display")
set(CPACK_NSIS_MUI_ICON ${kelvoria_ico})
set(CPACK_NSIS_MUI_UNIICON ${kelvoria_ico})
set(CPACK_NSIS_INSTALLED_ICON_NAME kelvoria-shutter-display.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# CMake's template with what keeps an installation whole: nothing changed
# while the panel runs, an earlier installation removed whole wherever it is,
# the uninstall entry's size and DWORD flags (NSIS.template.in).
list(PREPEND CPACK_MODULE_PATH ${CMAKE_CURRENT_SOURCE_DIR})
# The uninstaller removes the program's own key but would leave the vendor's
# key above it, empty.
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Kelvoria Shutter Display")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS
  "DeleteRegKey SHCTX 'Software\\\\Kelvoria Optics\\\\Kelvoria Shutter Display'
  DeleteRegKey /ifempty SHCTX 'Software\\\\Kelvoria Optics'")
set(CPACK_NSIS_URL_INFO_ABOUT "https://kelvoria.example.com/")
set(CPACK_NSIS_CONTACT "packaging@kelvoria.example.com")
