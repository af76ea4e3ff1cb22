/*
 * Draws the graphics frame or the text screen by handing raw palette indexes to a GL program that
 * looks up colours and scales in its fragment shader. create makes the context and build prepares
 * the program and textures; after that show and show_text upload pixels and colours, draw one
 * triangle and swap. The scaling tables are uploaded again only when their serial differs from the
 * last one uploaded. Program, vertex array and texture bindings stay set in the context between
 * calls, so the two show methods depend on the state the other leaves. The context must be current
 * on the calling thread.
 */
#include "host/sdl2/gl_presenter.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include <SDL.h>
#include <SDL_opengl.h>

#include "host/sdl2/frame_conversion.h"
#include "pc/text_screen.h"

namespace host {

namespace {

// Tables are laid out in rows of this many entries, so no side passes what
// every GL 3.2 takes.
constexpr int kTableRow = 1024;

// gl_VertexID 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3), a triangle that contains the whole
// -1..1 square. The corners come from the id alone, so no vertex buffer is needed.
constexpr const char* kVertexShader = R"(#version 150
void main() {
    // One triangle over the whole drawable.
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The software scaler's arithmetic (frame_scaler.cpp), in integers.
constexpr const char* kFragmentShader = R"(#version 150
uniform usampler2D indexes;  // 320 x 200 palette indexes (720 x 400 for text)
uniform usampler2D palette;  // 256 colours, 8-bit channels
uniform usampler2D columns;  // per output column: first, second, weight
uniform usampler2D rows;     // per output row: first, second, weight, brightness
uniform ivec4 dest;          // the picture's rectangle, from the drawable's top left
uniform int drawable_height;
uniform int shadow_mask;
out vec4 colour;

uvec4 table(usampler2D t, int i) { return texelFetch(t, ivec2(i % 1024, i / 1024), 0); }
uvec4 at(uint x, uint y) {
    uint index = texelFetch(indexes, ivec2(int(x), int(y)), 0).r;
    return texelFetch(palette, ivec2(int(index), 0), 0);
}
uvec4 blend(uvec4 a, uvec4 b, uint w) { return (a * (256u - w) + b * w + 128u) >> 8; }

void main() {
    int x = int(gl_FragCoord.x) - dest.x;
    int y = drawable_height - 1 - int(gl_FragCoord.y) - dest.y;
    if (x < 0 || y < 0 || x >= dest.z || y >= dest.w) {
        colour = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    uvec4 c = table(columns, x);
    uvec4 r = table(rows, y);
    // blend(a, b, 0) is a: unblended pixels, most of them, fetch one texel.
    uvec4 v = at(c.x, r.x);
    if (c.z != 0u) v = blend(v, at(c.y, r.x), c.z);
    if (r.z != 0u) {
        uvec4 below = at(c.x, r.y);
        if (c.z != 0u) below = blend(below, at(c.y, r.y), c.z);
        v = blend(v, below, r.z);
    }
    v = (v * r.w + 128u) >> 8;
    vec3 rgb = vec3(v.rgb) / 255.0;
    if (shadow_mask != 0) {
        // Stripes of the three phosphors, one output column each, gently.
        vec3 m = vec3(0.85);  // kShadowMaskLevel
        m[(x + dest.x) % 3] = 1.0;
        rgb *= m;
    }
    colour = vec4(rgb, 1.0);
}
)";

}  // namespace

// The GL functions we call, looked up through SDL.
struct GlPresenter::Gl {
    // These pointers are null until load() fills them. APIENTRY is the platform's calling
    // convention for GL and has to be part of each type.
    void(APIENTRY* Clear)(GLbitfield);
    void(APIENTRY* ClearColor)(GLfloat, GLfloat, GLfloat, GLfloat);
    void(APIENTRY* Viewport)(GLint, GLint, GLsizei, GLsizei);
    const GLubyte*(APIENTRY* GetString)(GLenum);
    void(APIENTRY* GenTextures)(GLsizei, GLuint*);
    void(APIENTRY* DeleteTextures)(GLsizei, const GLuint*);
    void(APIENTRY* BindTexture)(GLenum, GLuint);
    void(APIENTRY* TexParameteri)(GLenum, GLenum, GLint);
    void(APIENTRY* TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                               const void*);
    void(APIENTRY* TexSubImage2D)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum,
                                  const void*);
    void(APIENTRY* PixelStorei)(GLenum, GLint);
    void(APIENTRY* DrawArrays)(GLenum, GLint, GLsizei);
    void(APIENTRY* ActiveTexture)(GLenum);
    GLuint(APIENTRY* CreateShader)(GLenum);
    void(APIENTRY* DeleteShader)(GLuint);
    void(APIENTRY* ShaderSource)(GLuint, GLsizei, const GLchar* const*, const GLint*);
    void(APIENTRY* CompileShader)(GLuint);
    void(APIENTRY* GetShaderiv)(GLuint, GLenum, GLint*);
    void(APIENTRY* GetShaderInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*);
    GLuint(APIENTRY* CreateProgram)();
    void(APIENTRY* DeleteProgram)(GLuint);
    void(APIENTRY* AttachShader)(GLuint, GLuint);
    void(APIENTRY* LinkProgram)(GLuint);
    void(APIENTRY* GetProgramiv)(GLuint, GLenum, GLint*);
    void(APIENTRY* GetProgramInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*);
    void(APIENTRY* UseProgram)(GLuint);
    GLint(APIENTRY* GetUniformLocation)(GLuint, const GLchar*);
    void(APIENTRY* Uniform1i)(GLint, GLint);
    void(APIENTRY* Uniform4i)(GLint, GLint, GLint, GLint, GLint);
    void(APIENTRY* GenVertexArrays)(GLsizei, GLuint*);
    void(APIENTRY* BindVertexArray)(GLuint);
    void(APIENTRY* DeleteVertexArrays)(GLsizei, const GLuint*);

    // program stays 0 until load() has succeeded, so the destructor can take a nonzero value as
    // proof that the pointers are callable.
    GLuint program = 0, vertex_array = 0;
    // For each entry the position is also its texture unit, 0 to 4.
    GLuint textures[5] = {};  // indexes, palette, columns, rows, the text screen's indexes
    // -1 is GL's location for a uniform that is not active; setting it does nothing.
    GLint dest = -1, drawable_height = -1, shadow_mask = -1, indexes = -1;
    bool text_texture = false;  // the text screen's made

    bool load() {
        bool ok = true;
        // fn is a reference to one of the pointers above, so its type, stripped of the reference,
        // is what the untyped address is cast to.
        auto get = [&ok](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(
                SDL_GL_GetProcAddress(name));
            // One missing function makes the whole load fail, though the remaining names are still
            // looked up.
            ok = ok && fn != nullptr;
        };
        get(Clear, "glClear");
        get(ClearColor, "glClearColor");
        get(Viewport, "glViewport");
        get(GetString, "glGetString");
        get(GenTextures, "glGenTextures");
        get(DeleteTextures, "glDeleteTextures");
        get(BindTexture, "glBindTexture");
        get(TexParameteri, "glTexParameteri");
        get(TexImage2D, "glTexImage2D");
        get(TexSubImage2D, "glTexSubImage2D");
        get(PixelStorei, "glPixelStorei");
        get(DrawArrays, "glDrawArrays");
        get(ActiveTexture, "glActiveTexture");
        get(CreateShader, "glCreateShader");
        get(DeleteShader, "glDeleteShader");
        get(ShaderSource, "glShaderSource");
        get(CompileShader, "glCompileShader");
        get(GetShaderiv, "glGetShaderiv");
        get(GetShaderInfoLog, "glGetShaderInfoLog");
        get(CreateProgram, "glCreateProgram");
        get(DeleteProgram, "glDeleteProgram");
        get(AttachShader, "glAttachShader");
        get(LinkProgram, "glLinkProgram");
        get(GetProgramiv, "glGetProgramiv");
        get(GetProgramInfoLog, "glGetProgramInfoLog");
        get(UseProgram, "glUseProgram");
        get(GetUniformLocation, "glGetUniformLocation");
        get(Uniform1i, "glUniform1i");
        get(Uniform4i, "glUniform4i");
        get(GenVertexArrays, "glGenVertexArrays");
        get(BindVertexArray, "glBindVertexArray");
        get(DeleteVertexArrays, "glDeleteVertexArrays");
        return ok;
    }

    // Returns 0 on failure, a name GL gives to no shader, and writes `why` only then.
    GLuint compile(GLenum kind, const char* source, std::string& why) {
        const GLuint shader = CreateShader(kind);
        // The null length array tells GL that the source ends at its terminating zero.
        ShaderSource(shader, 1, &source, nullptr);
        CompileShader(shader);
        GLint ok = 0;
        GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok == 0) {
            // Zeroed, so the message is a valid string even if the driver writes no log.
            char log[1024] = {};
            GetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
            why = std::string("the GL shader does not compile: ") + log;
            DeleteShader(shader);
            return 0;
        }
        return shader;
    }
};

// On failure returns null with the reason in `why`. No GL attributes are set here, so the context
// gets the version and profile SDL holds at the time of the call. SDL also makes the new context
// current, which build needs.
std::unique_ptr<GlPresenter> GlPresenter::create(SDL_Window* window, bool vsync, Look look,
                                                 std::string& why) {
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        why = std::string("no GL 3.2 context: ") + SDL_GetError();
        return nullptr;
    }
    // From here the presenter owns the context: if build fails, the destructor deletes it.
    std::unique_ptr<GlPresenter> p(new GlPresenter(window, context, look));
    if (!p->build(why)) return nullptr;
    p->set_vsync(vsync);
    return p;
}

GlPresenter::GlPresenter(SDL_Window* window, void* context, Look look)
    : window_(window), context_(context), look_(look), gl_(std::make_unique<Gl>()) {}

// The GL objects go first, while the context they live in still exists. After a failed link the
// textures and vertex array are still 0, which GL's delete functions ignore.
GlPresenter::~GlPresenter() {
    if (gl_->program != 0) {
        gl_->DeleteTextures(5, gl_->textures);
        gl_->DeleteVertexArrays(1, &gl_->vertex_array);
        gl_->DeleteProgram(gl_->program);
    }
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

bool GlPresenter::build(std::string& why) {
    Gl& gl = *gl_;
    // This has to come first, as every GL call below goes through the loaded pointers.
    if (!gl.load()) {
        why = "the GL driver lacks functions of GL 3.2";
        return false;
    }
    // The string may be null, and its bytes are unsigned, hence the check and the cast.
    const auto* name = gl.GetString(GL_RENDERER);
    renderer_ = name != nullptr ? reinterpret_cast<const char*>(name) : "an unknown renderer";
    const GLuint vs = gl.compile(GL_VERTEX_SHADER, kVertexShader, why);
    // The fragment shader is compiled only if the vertex shader did, so `why` keeps the first
    // error and fs == 0 covers both failures.
    const GLuint fs = vs != 0 ? gl.compile(GL_FRAGMENT_SHADER, kFragmentShader, why) : 0;
    if (fs == 0) {
        if (vs != 0) gl.DeleteShader(vs);
        return false;
    }
    gl.program = gl.CreateProgram();
    gl.AttachShader(gl.program, vs);
    gl.AttachShader(gl.program, fs);
    gl.LinkProgram(gl.program);
    // A shader attached to a program is only marked for deletion and goes when the program does,
    // so this is in order even before the link is checked.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint linked = 0;
    gl.GetProgramiv(gl.program, GL_LINK_STATUS, &linked);
    if (linked == 0) {
        char log[1024] = {};
        gl.GetProgramInfoLog(gl.program, sizeof log - 1, nullptr, log);
        why = std::string("the GL program does not link: ") + log;
        return false;
    }
    // Must precede the Uniform calls, which act on the program in use. It stays in use for every
    // later draw.
    gl.UseProgram(gl.program);
    gl.GenVertexArrays(1, &gl.vertex_array);
    // A core profile refuses to draw without a bound vertex array, even though this one describes
    // no attributes.
    gl.BindVertexArray(gl.vertex_array);
    gl.GenTextures(5, gl.textures);
    const char* samplers[4] = {"indexes", "palette", "columns", "rows"};
    // Binds texture i to unit i and points its sampler there. These four bindings are kept, so
    // later uploads need only select the unit.
    for (int i = 0; i < 4; ++i) {
        gl.ActiveTexture(GL_TEXTURE0 + i);
        gl.BindTexture(GL_TEXTURE_2D, gl.textures[i]);
        // Integer textures cannot be filtered, and the default minifying filter expects mipmaps;
        // without GL_NEAREST these textures would be incomplete and unreadable.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.Uniform1i(gl.GetUniformLocation(gl.program, samplers[i]), i);
    }
    // Rows are read with no padding between them, for every upload that follows.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.ActiveTexture(GL_TEXTURE0);
    // The integer format keeps the indexes as 0..255 instead of scaling them to 0..1. Null data
    // only reserves the storage, which show fills; the two table textures get theirs in
    // upload_tables.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8UI, pc::kScreenWidth, pc::kScreenHeight, 0, GL_RED_INTEGER,
                  GL_UNSIGNED_BYTE, nullptr);
    gl.ActiveTexture(GL_TEXTURE1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8UI, 256, 1, 0, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE,
                  nullptr);
    // The program is not linked again, so the locations can be kept.
    gl.indexes = gl.GetUniformLocation(gl.program, "indexes");
    gl.dest = gl.GetUniformLocation(gl.program, "dest");
    gl.drawable_height = gl.GetUniformLocation(gl.program, "drawable_height");
    gl.shadow_mask = gl.GetUniformLocation(gl.program, "shadow_mask");
    // show does not set this itself: it relies on this value and on show_text restoring it.
    gl.Uniform1i(gl.shadow_mask, look_ == Look::Crt ? 1 : 0);
    return true;
}

// Looks for a known name anywhere in the driver's string, ignoring case, so one with details after
// the name still matches.
bool GlPresenter::software_rasteriser() const {
    std::string name = renderer_;
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (name.find(soft) != std::string::npos) return true;
    }
    return false;
}

std::string GlPresenter::description() const {
    return "window: frames drawn by the GL program on " + renderer_;
}

// The size is in pixels, which on a high-density display exceeds the window's own. Both show
// methods ask for it every time, so a resize needs no call here.
Size GlPresenter::output_size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

// SDL returns 0 when it accepts an interval. Turning on tries -1 and falls back to 1 if that is
// refused; turning off skips the first attempt and sets 0.
void GlPresenter::set_vsync(bool on) {
    // Adaptive vsync where the driver has it, so a late frame is not held a whole refresh.
    if (!on || SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void GlPresenter::upload_tables(const ScalerTables& tables) {
    Gl& gl = *gl_;
    // Packs one tap into one four-channel texel, in the order the shader reads as x, y, z and w.
    auto upload = [&gl](int unit, const std::vector<ScaleTap>& taps,
                        const std::vector<uint16_t>* levels) {
        const int n = static_cast<int>(taps.size());
        // Rounded up: 1920 columns need (1920 + 1023) / 1024 = 2 rows, and column 1500 lies at
        // (476, 1). At least one row is made, even for no taps.
        const int rows = std::max(1, (n + kTableRow - 1) / kTableRow);
        // Sized for full rows because GL reads all of them; the zeros after the last tap lie
        // outside the picture and are not fetched.
        std::vector<uint16_t> data(size_t(rows) * kTableRow * 4, 0);
        for (int i = 0; i < n; ++i) {
            const ScaleTap& t = taps[static_cast<size_t>(i)];
            uint16_t* e = &data[size_t(i) * 4];
            e[0] = t.first;
            e[1] = t.second;
            e[2] = t.weight;
            // 256 is full brightness: the shader's (v * 256 + 128) >> 8 gives v back.
            e[3] = levels != nullptr && !levels->empty() ? (*levels)[static_cast<size_t>(i)] : 256;
        }
        gl.ActiveTexture(GL_TEXTURE0 + unit);
        // The storage is made anew because the number of rows can change with the window's size.
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16UI, kTableRow, rows, 0, GL_RGBA_INTEGER,
                      GL_UNSIGNED_SHORT, data.data());
    };
    upload(2, tables.columns, nullptr);
    upload(3, tables.rows, &tables.levels);
    // Picture and text share this one serial, so tables that differ must carry different serials
    // or the old ones stay in use.
    tables_serial_ = tables.serial;
}

void GlPresenter::clear() {
    gl_->ClearColor(0, 0, 0, 1);
    // A clear is not confined to the viewport, so the smaller one left by the last draw does not
    // matter.
    gl_->Clear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window_);
}

void GlPresenter::show_text(const pc::TextFrame& frame, const ScalerTables& tables) {
    Gl& gl = *gl_;
    const Size out = output_size();
    gl.Viewport(0, 0, out.w, out.h);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // With an empty rectangle nothing is uploaded or drawn, and the window just turns black.
    if (tables.dest.w > 0 && tables.dest.h > 0) {
        if (tables.serial != tables_serial_) upload_tables(tables);
        // The same program, its indexes read from the text screen's texture.
        gl.ActiveTexture(GL_TEXTURE4);
        gl.BindTexture(GL_TEXTURE_2D, gl.textures[4]);
        // Filters and storage are set up at the first text screen, so a run that shows none does
        // not pay for them.
        if (!gl.text_texture) {
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8UI, pc::kTextScreenWidth, pc::kTextScreenHeight, 0,
                          GL_RED_INTEGER, GL_UNSIGNED_BYTE, nullptr);
            gl.text_texture = true;
        }
        // Unit 4 must still be the active one here, since the upload goes to the texture bound
        // there.
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pc::kTextScreenWidth, pc::kTextScreenHeight,
                         GL_RED_INTEGER, GL_UNSIGNED_BYTE, frame.pixels);
        // The upload replaces all 256 entries, so those past the 16 text colours become zero. show
        // writes its own palette each time and needs nothing restored.
        uint8_t rgba[256 * 4] = {};
        for (int i = 0; i < 16; ++i) {
            // Colours are taken straight from the first 16 DAC entries; unlike in show, no pixel
            // mask is applied.
            const pc::DacColor c = (*frame.dac)[static_cast<size_t>(i)];
            rgba[i * 4 + 0] = pc::expand_6_to_8(c.r);
            rgba[i * 4 + 1] = pc::expand_6_to_8(c.g);
            rgba[i * 4 + 2] = pc::expand_6_to_8(c.b);
            rgba[i * 4 + 3] = 255;
        }
        gl.ActiveTexture(GL_TEXTURE1);
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, rgba);
        gl.ActiveTexture(GL_TEXTURE0);
        gl.Uniform1i(gl.indexes, 4);
        gl.Uniform1i(gl.shadow_mask, 0);
        gl.Uniform4i(gl.dest, tables.dest.x, tables.dest.y, tables.dest.w, tables.dest.h);
        gl.Uniform1i(gl.drawable_height, out.h);
        // GL counts rows from the bottom: in a drawable 1000 high, a picture at y = 100 and 600
        // high starts at 1000 - 100 - 600 = 300. The shader still subtracts dest, because
        // gl_FragCoord counts from the drawable's corner, not the viewport's.
        gl.Viewport(tables.dest.x, out.h - tables.dest.y - tables.dest.h, tables.dest.w,
                    tables.dest.h);
        gl.DrawArrays(GL_TRIANGLES, 0, 3);
        // show sets neither uniform, so without these two lines the next frame would read the text
        // texture and lose its shadow mask.
        gl.Uniform1i(gl.indexes, 0);
        gl.Uniform1i(gl.shadow_mask, look_ == Look::Crt ? 1 : 0);
    }
    SDL_GL_SwapWindow(window_);
}

void GlPresenter::show(const pc::Frame& frame, const ScalerTables& tables) {
    Gl& gl = *gl_;
    const Size out = output_size();
    gl.Viewport(0, 0, out.w, out.h);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    if (tables.dest.w > 0 && tables.dest.h > 0) {
        if (tables.serial != tables_serial_) upload_tables(tables);
        // The pixel mask is already applied in this table, so the shader can look up raw indexes.
        const ArgbTable argb = argb_table(*frame.dac, frame.pixel_mask);
        uint8_t rgba[256 * 4];
        for (int i = 0; i < 256; ++i) {
            // Shifts make the order red, green, blue on any host: 0xFF336699 becomes 0x33, 0x66,
            // 0x99.
            rgba[i * 4 + 0] = static_cast<uint8_t>(argb[i] >> 16);
            rgba[i * 4 + 1] = static_cast<uint8_t>(argb[i] >> 8);
            rgba[i * 4 + 2] = static_cast<uint8_t>(argb[i]);
            rgba[i * 4 + 3] = 255;
        }
        gl.ActiveTexture(GL_TEXTURE0);
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pc::kScreenWidth, pc::kScreenHeight,
                         GL_RED_INTEGER, GL_UNSIGNED_BYTE, frame.pixels);
        gl.ActiveTexture(GL_TEXTURE1);
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, rgba);
        gl.Uniform4i(gl.dest, tables.dest.x, tables.dest.y, tables.dest.w, tables.dest.h);
        gl.Uniform1i(gl.drawable_height, out.h);
        // Limits the triangle to the picture, so the shader does not run for the black borders.
        gl.Viewport(tables.dest.x, out.h - tables.dest.y - tables.dest.h, tables.dest.w,
                    tables.dest.h);
        gl.DrawArrays(GL_TRIANGLES, 0, 3);
    }
    // Swaps even when nothing was drawn, so the cleared drawable is shown; with vsync on this may
    // wait for the display.
    SDL_GL_SwapWindow(window_);
}

}  // namespace host
