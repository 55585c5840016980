# The one place that knows how a test is registered: its label, the
# environment that label needs and how long a test of that label may run.
#
#   kelvoria_add_test(NAME name LABEL label COMMAND command... [ENV var=value...]
#                     [TIMEOUT seconds] [SKIP_RETURN_CODE code] [RESOURCE_LOCK name])
#       one ctest test: a test executable, or a script with its arguments.
#   kelvoria_add_gtest(TARGET executable LABEL label [TIMEOUT seconds] [PREFIX prefix])
#       every case of a GoogleTest executable, as a test of its own (its name
#       after the prefix, if one is given).
#
# Labels, and what each brings:
#   core    the panel's logic against the scripted host (GoogleTest)
#   link    the serial port on pseudo-terminals (GoogleTest)
#   sound   the sound file and the player process (GoogleTest)
#   widget  the real windows, offscreen (QT_QPA_PLATFORM=offscreen)
#   e2e     the real executable on a virtual display (PANEL, SIM, DESCRIBE_BANK)
#   wine    the Windows build under Wine (WINDOWS_FOLDER, SIM, DESCRIBE_BANK, WINE_ROOT)
# ENV adds to the label's environment; TIMEOUT replaces the label's.
include_guard(GLOBAL)
include(GoogleTest)

# How long, in seconds, a test of each label may run before ctest stops it:
# several times the longest a test of the label takes on a loaded two-core
# machine, so that a hang is told in minutes rather than after ctest's own
# 1500 s. A test that needs more says so with TIMEOUT.
set(kelvoria_test_timeout_core 60)
set(kelvoria_test_timeout_link 60)
set(kelvoria_test_timeout_sound 60)
set(kelvoria_test_timeout_widget 60)
set(kelvoria_test_timeout_e2e 180)
set(kelvoria_test_timeout_wine 180)
# The sanitizers slow every test down, ThreadSanitizer most.
if(KELVORIA_SANITIZE_THREAD)
  set(kelvoria_test_timeout_scale 10)
elseif(KELVORIA_SANITIZE)
  set(kelvoria_test_timeout_scale 4)
else()
  set(kelvoria_test_timeout_scale 1)
endif()

set(KELVORIA_WINDOWS_FOLDER ${PROJECT_SOURCE_DIR}/build-windows/kelvoria-shutter-display
    CACHE PATH "The Windows folder the Wine tests run")

# The environment each label's tests get. Generator expressions: the targets
# may be defined after this file is read.
set(kelvoria_test_env_core "")
set(kelvoria_test_env_link "")
set(kelvoria_test_env_sound "")
set(kelvoria_test_env_widget "QT_QPA_PLATFORM=offscreen")
set(kelvoria_test_env_e2e
  "PANEL=$<TARGET_FILE:kelvoria-shutter-display>" "SIM=$<TARGET_FILE:kelvoria-controller-sim>"
  "DESCRIBE_BANK=$<TARGET_FILE:kelvoria-describe-bank>")
set(kelvoria_test_env_wine
  "WINDOWS_FOLDER=${KELVORIA_WINDOWS_FOLDER}" "SIM=$<TARGET_FILE:kelvoria-controller-sim>"
  "DESCRIBE_BANK=$<TARGET_FILE:kelvoria-describe-bank>" "WINE_ROOT=${CMAKE_BINARY_DIR}/wine")

# The label's timeout (or the one given), scaled for a sanitized build, in
# the variable named by out.
function(_kelvoria_test_timeout label given out)
  if(NOT DEFINED kelvoria_test_timeout_${label})
    message(FATAL_ERROR "unknown test label '${label}': core, link, sound, widget, e2e or wine")
  endif()
  if(given)
    set(seconds ${given})
  else()
    set(seconds ${kelvoria_test_timeout_${label}})
  endif()
  math(EXPR seconds "${seconds} * ${kelvoria_test_timeout_scale}")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

function(kelvoria_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;LABEL;TIMEOUT;SKIP_RETURN_CODE;RESOURCE_LOCK"
                        "COMMAND;ENV")
  if(NOT arg_NAME OR NOT arg_LABEL OR NOT arg_COMMAND OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kelvoria_add_test(NAME name LABEL label COMMAND ...): "
                        "'${arg_NAME}' '${arg_LABEL}' '${arg_COMMAND}' '${arg_UNPARSED_ARGUMENTS}'")
  endif()
  _kelvoria_test_timeout(${arg_LABEL} "${arg_TIMEOUT}" timeout)
  add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND})
  set_property(TEST ${arg_NAME} PROPERTY LABELS ${arg_LABEL})
  set_property(TEST ${arg_NAME} PROPERTY TIMEOUT ${timeout})
  set(env ${kelvoria_test_env_${arg_LABEL}} ${arg_ENV})
  if(env)
    set_property(TEST ${arg_NAME} PROPERTY ENVIRONMENT ${env})
  endif()
  if(DEFINED arg_SKIP_RETURN_CODE)
    set_property(TEST ${arg_NAME} PROPERTY SKIP_RETURN_CODE ${arg_SKIP_RETURN_CODE})
  endif()
  if(arg_RESOURCE_LOCK)
    set_property(TEST ${arg_NAME} PROPERTY RESOURCE_LOCK ${arg_RESOURCE_LOCK})
  endif()
endfunction()

function(kelvoria_add_gtest)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET;LABEL;TIMEOUT;PREFIX" "")
  if(NOT arg_TARGET OR NOT arg_LABEL OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kelvoria_add_gtest(TARGET executable LABEL label [TIMEOUT seconds] [PREFIX prefix])")
  endif()
  if(kelvoria_test_env_${arg_LABEL})
    # gtest_discover_tests would split a list of variables at its semicolons.
    message(FATAL_ERROR "label '${arg_LABEL}' sets an environment: register its tests with kelvoria_add_test")
  endif()
  _kelvoria_test_timeout(${arg_LABEL} "${arg_TIMEOUT}" timeout)
  gtest_discover_tests(${arg_TARGET} TEST_PREFIX "${arg_PREFIX}"
                       PROPERTIES LABELS ${arg_LABEL} TIMEOUT ${timeout} DISCOVERY_TIMEOUT 30)
endfunction()
