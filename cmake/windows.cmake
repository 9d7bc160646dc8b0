# The runtime: one PE32 GUI program, statically linked, no DLL of its own.
add_compile_definitions(UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
add_compile_options(-ffunction-sections -fdata-sections -Wall -Wextra -Wno-unused-parameter)
# No link time stamp: the same sources give the same runtime, and with it the
# same installer bytes from the builder.
add_link_options(-static -static-libgcc -static-libstdc++
                 -Wl,--gc-sections -Wl,--dynamicbase -Wl,--nxcompat -Wl,--no-insert-timestamp)

find_library(KH_ZLIB_STATIC NAMES libz.a REQUIRED)

kh_glob(KH_RUNTIME_SOURCES ${KH_PORTABLE_ROOMS} ${KH_WINDOWS_ROOMS})
# The entry point belongs to the program alone, so that test programs can link
# everything else.
list(FILTER KH_RUNTIME_SOURCES EXCLUDE REGEX "/app/winmain_win32\\.cpp$")
# The program's own crc32 must be in an object the linker has before it reads
# zlib's archive, or zlib's own (with its tables) is taken: beside the entry.
list(FILTER KH_RUNTIME_SOURCES EXCLUDE REGEX "/package/zlib_crc32_win32\\.cpp$")

kh_add_format_library()
list(REMOVE_ITEM KH_RUNTIME_SOURCES ${KH_FORMAT_SOURCES})
add_library(kh_runtime STATIC ${KH_RUNTIME_SOURCES})
target_include_directories(kh_runtime PUBLIC ${PROJECT_SOURCE_DIR})
# Only DLLs that the loader resolves from System32 are linked; every other DLL
# (comctl32 too, base/common_controls.h) is loaded by name at run time.
# comctl32 stays listed for the test programs; the runtime imports nothing
# from it.
target_link_libraries(kh_runtime PUBLIC kh_format ${KH_ZLIB_STATIC}
  comctl32 shell32 ole32 oleaut32 uuid advapi32 user32 gdi32 ws2_32 kernel32)

# Size levers of the runtime; bench/runtime_size.sh measures each.
option(KH_RUNTIME_NO_EH "runtime without C++ exceptions, unwind tables and RTTI" ON)
option(KH_RUNTIME_LTO "link-time optimisation of the runtime" ON)
if(KH_RUNTIME_NO_EH)
  # No exception crosses a module border, so none needs unwinding; allocation
  # failure ends in the out-of-memory report (base/cxx_support_win32.cpp).
  set(kh_lean_eh -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables)
  target_compile_options(kh_runtime PRIVATE ${kh_lean_eh})
  target_compile_options(kh_format PRIVATE ${kh_lean_eh})
endif()
option(KH_RUNTIME_LEAN_INLINING "runtime inlined only where -Os alone would not" ON)
if(KH_RUNTIME_LEAN_INLINING)
  # -Os still inlines functions called once and partly inlines, and emits
  # jump tables: each costs bytes across a program whose speed is in the
  # system calls, not in the calls between its own functions. (Not
  # -fno-early-inlining: with it GCC 12 drops the crash guard's writes of the
  # exception chain head, base/crash_guard_win32.cpp.)
  set(kh_lean_inlining -fno-inline-functions-called-once -fno-partial-inlining
      -fno-jump-tables -fno-tree-loop-distribute-patterns)
  target_compile_options(kh_runtime PRIVATE ${kh_lean_inlining})
  target_compile_options(kh_format PRIVATE ${kh_lean_inlining})
endif()
if(KH_RUNTIME_LTO)
  # Fat objects: every other program (the tests) links the same libraries
  # as plain code; only the shipped program is optimised across them.
  set(kh_lto $<$<CONFIG:MinSizeRel,Release>:-flto -ffat-lto-objects>)
  target_compile_options(kh_runtime PRIVATE ${kh_lto})
  target_compile_options(kh_format PRIVATE ${kh_lto})
  add_link_options(-fno-lto)
endif()

add_executable(keelhold-setup WIN32
  app/winmain_win32.cpp
  package/zlib_crc32_win32.cpp
  ui/resources/keelhold-setup.rc)
target_link_libraries(keelhold-setup PRIVATE kh_runtime)
# -municode only here: test programs take GoogleTest's narrow main.
target_link_options(keelhold-setup PRIVATE -mwindows -municode
  $<$<CONFIG:MinSizeRel,Release>:-s>  # the shipped program carries no symbols
  # One partition: GCC 12 splitting this program fails inside the optimiser
  # (an internal compiler error in binds_to_current_def_p).
  $<$<AND:$<BOOL:${KH_RUNTIME_LTO}>,$<CONFIG:MinSizeRel,Release>>:-flto -flto-partition=one -Os>)
# The C library's objects bring unwind tables (.eh_frame) that nothing reads
# in a program without exceptions: the start-up code registers them only
# when the shared unwinder's DLL is already loaded, and the crash report walks
# the stack through the system's StackWalk64. The linker's own script, with
# that section discarded.
option(KH_RUNTIME_NO_EH_FRAME "runtime without the C library's unwind tables" ON)
if(KH_RUNTIME_NO_EH AND KH_RUNTIME_NO_EH_FRAME)
  execute_process(COMMAND ${CMAKE_LINKER} -m i386pe --verbose OUTPUT_VARIABLE kh_ld_out)
  string(FIND "${kh_ld_out}" "==================================================" kh_first)
  string(FIND "${kh_ld_out}" "==================================================" kh_last REVERSE)
  set(kh_keep_eh "  .eh_frame BLOCK(__section_alignment__) :\n  {\n    KEEP(*(.eh_frame*))\n  }")
  if(kh_first GREATER -1 AND kh_last GREATER kh_first)
    math(EXPR kh_from "${kh_first} + 51")
    math(EXPR kh_length "${kh_last} - ${kh_from}")
    string(SUBSTRING "${kh_ld_out}" ${kh_from} ${kh_length} kh_ld_script)
    string(FIND "${kh_ld_script}" "${kh_keep_eh}" kh_at)
  else()
    set(kh_at -1)
  endif()
  if(kh_at GREATER -1)
    string(REPLACE "${kh_keep_eh}" "  /DISCARD/ : { *(.eh_frame*) }" kh_ld_script "${kh_ld_script}")
    file(WRITE ${CMAKE_BINARY_DIR}/runtime_no_eh_frame.x "${kh_ld_script}")
    target_link_options(keelhold-setup PRIVATE -Wl,-T,${CMAKE_BINARY_DIR}/runtime_no_eh_frame.x)
  else()
    message(WARNING "the linker's script has no .eh_frame block of the known form; the runtime keeps it")
  endif()
endif()
file(GLOB KH_RESOURCE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/ui/resources/*.rc
     ${PROJECT_SOURCE_DIR}/ui/resources/*.bmp)
set_source_files_properties(ui/resources/keelhold-setup.rc PROPERTIES OBJECT_DEPENDS
  "${PROJECT_SOURCE_DIR}/ui/resources/keelhold-setup.manifest;${PROJECT_SOURCE_DIR}/ui/resources/keelhold-setup.ico;${KH_RESOURCE_FILES}")
set_target_properties(keelhold-setup PROPERTIES OUTPUT_NAME keelhold-setup
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
