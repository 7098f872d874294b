# Writes a C++ source holding the committed PNG files as byte arrays, one
# EmbeddedImage (name, data, size) per picture. Run at build time:
#   cmake -DIMAGE_DIR=<dir> -DOUTPUT=<file.cpp> -DNAMES=<a,b,...> -P EmbedImages.cmake
# A missing file becomes an empty entry, which the controls treat like an
# undecodable picture (they draw nothing), so a half-finished tree still builds.
# Each picture's twice-resolution twin (<name>_2x.png) goes in beside it; a
# missing twin leaves the picture without one (it is then scaled up).

string(REPLACE "," ";" NAMES "${NAMES}")

set(_out "// Generated from controls/images/*.png by controls/EmbedImages.cmake. Do not edit.\n")
string(APPEND _out "#include \"controls/EmbeddedImages.h\"\n\nnamespace\n{\n")

set(_defs "")
set(_list "")
# Appends the byte array of one file and sets <var> to its byte count (0 if missing).
macro(_qv_embed_file file arrayName var)
  set(${var} 0)
  if(EXISTS ${file})
    file(READ ${file} _hex HEX)
    string(LENGTH "${_hex}" _len)
    math(EXPR ${var} "${_len} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _arr "${_hex}")
    # Break the one long line into rows of 32 bytes.
    string(REGEX REPLACE "((0x..,){32})" "\\1\n    " _arr "${_arr}")
    string(APPEND _out "    alignas (16) const unsigned char ${arrayName}[] =\n    {\n    ${_arr}\n    };\n\n")
  endif()
endmacro()

foreach(name IN LISTS NAMES)
  _qv_embed_file(${IMAGE_DIR}/${name}_2x.png ${name}Data2x _sharpBytes)
  if(_sharpBytes GREATER 0)
    string(APPEND _out "    const EmbeddedImage ${name}Sharp { \"${name}_2x\", ${name}Data2x, ${_sharpBytes}, nullptr };\n\n")
    set(_sharp "&${name}Sharp")
  else()
    set(_sharp "nullptr")
  endif()

  _qv_embed_file(${IMAGE_DIR}/${name}.png ${name}Data _bytes)
  if(_bytes GREATER 0)
    string(APPEND _defs "    const EmbeddedImage ${name} { \"${name}\", ${name}Data, ${_bytes}, ${_sharp} };\n")
  else()
    message(WARNING "Embedded image missing: ${IMAGE_DIR}/${name}.png")
    string(APPEND _defs "    const EmbeddedImage ${name} { \"${name}\", nullptr, 0, ${_sharp} };\n")
  endif()
  string(APPEND _list "        &${name},\n")
endforeach()

string(APPEND _out "}\n\nnamespace EmbeddedImages\n{\n${_defs}\n")
string(APPEND _out "    const EmbeddedImage* const all[count] =\n    {\n${_list}    };\n}\n")

# Only touch the output when it changes, so an unchanged picture set does
# not recompile anything.
set(_tmp ${OUTPUT}.tmp)
file(WRITE ${_tmp} "${_out}")
file(COPY_FILE ${_tmp} ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${_tmp})
