// Shader material, fragment stage: the software rasteriser's per-pixel
// colour model.  Per light: Lambert diffuse (the terminator as exponent),
// a reflected-vector highlight; then lit = max(ambient, diffuse + material),
// the base colour filtered, emission and transmission added, fog last.
// A light whose position has w = 777 is off.
#version 120
uniform int u_TextureCount;
uniform int u_TextureShaded;
uniform float u_TextureBlend[8];
uniform int u_TextureNegZ[8];
uniform int u_TextureMapType[8];
uniform float u_TextureNegZ_Mul[8];
uniform int u_TextureClampX[8];
uniform int u_TextureClampY[8];
uniform sampler2D texture0;
uniform sampler2D texture1;
uniform sampler2D texture2;
uniform sampler2D texture3;
uniform sampler2D texture4;
uniform sampler2D texture5;
uniform sampler2D texture6;
uniform sampler2D texture7;
uniform float u_DiffuseMul;
uniform float u_DiffuseTerminator;
uniform float u_SpecularAmount;
uniform vec3 u_SpecularColor;
uniform float u_SpecularPow;
uniform float u_SpecularGloss;
uniform int u_SpecularFlag;
uniform vec3 u_AmbientSceneColor;
uniform vec3 u_AmbientAddColor;
uniform vec3 u_AmbientFilterColor;
uniform int u_AmbientFlag;
uniform vec3 u_LuminanceColor;
uniform int u_LuminanceFlag;
uniform vec3 u_TransmissionColor;
uniform float u_TransmissionEdgeAmount;
uniform float u_TransmissionEdgeDropoff;
uniform int u_TransmissionFlag;
uniform float u_Opacity;
uniform int u_FogMode;
uniform float u_FogDensityMin;
uniform float u_FogDensityMax;
uniform int u_LightType[8];
uniform float u_LightConeInner[8];
uniform int u_LightFirst;
uniform int u_LightLast;
varying vec4 gl_TexCoord[8];
varying vec3 v_Position;
varying vec3 v_Normal;
varying float v_FogDepth;

vec4 Sample(int unit, vec2 uv) {
  if (u_TextureNegZ[unit] != 0 && u_TextureMapType[unit] > 0) uv.y *= u_TextureNegZ_Mul[unit] / max(u_TextureNegZ_Mul[unit], 1.0);
  if (u_TextureClampX[unit] != 0 && (uv.x < 0.0 || uv.x > 1.0)) return vec4(0.0);
  if (u_TextureClampY[unit] != 0 && (uv.y < 0.0 || uv.y > 1.0)) return vec4(0.0);
  if (unit == 0) return texture2D(texture0, uv);
  if (unit == 1) return texture2D(texture1, uv);
  if (unit == 2) return texture2D(texture2, uv);
  if (unit == 3) return texture2D(texture3, uv);
  if (unit == 4) return texture2D(texture4, uv);
  if (unit == 5) return texture2D(texture5, uv);
  if (unit == 6) return texture2D(texture6, uv);
  return texture2D(texture7, uv);
}

void main() {
  vec3 n = normalize(v_Normal);
  if (!gl_FrontFacing) n = -n;
  vec3 view = normalize(-v_Position);
  vec3 base = gl_Color.rgb;
  vec3 mixed = vec3(0.0);
  float cover = 0.0;
  for (int unit = 0; unit < 8; ++unit) {
    if (unit >= u_TextureCount) break;
    vec4 t = Sample(unit, gl_TexCoord[unit].st);
    float a = t.a * (1.0 - u_TextureBlend[unit] / 100.0);
    base = mix(base, t.rgb, a);
    cover = max(cover, a);
  }
  vec3 diffuse = vec3(0.0), specular = vec3(0.0), behind = vec3(0.0);
  float exponent = max(u_DiffuseTerminator, 0.0001);
  for (int i = 0; i < 8; ++i) {
    if (i < u_LightFirst || i > u_LightLast) continue;
    vec4 position = gl_LightSource[i].position;
    if (position.w == 777.0) continue;
    vec3 l;
    float k = 1.0;
    if (position.w == 0.0) {
      l = normalize(position.xyz);
    } else {
      vec3 d = position.xyz - v_Position;
      float distance = length(d);
      l = d / max(distance, 0.000001);
      k = 1.0 / (gl_LightSource[i].constantAttenuation + gl_LightSource[i].linearAttenuation * distance +
                 gl_LightSource[i].quadraticAttenuation * distance * distance);
      int type = u_LightType[i];
      if (type == 3 || type == 4 || type == 132) {
        float c = dot(-l, normalize(gl_LightSource[i].spotDirection));
        float outer = gl_LightSource[i].spotCosCutoff;
        if (c < outer) k = 0.0;
        else if (type == 3) k *= smoothstep(outer, max(u_LightConeInner[i], outer + 0.0001), c);
        else k *= pow(c, gl_LightSource[i].spotExponent);
      }
    }
    float ndl = dot(n, l);
    vec3 colour = gl_LightSource[i].diffuse.rgb * k;
    if (u_SpecularFlag > 0 && ndl > 0.0) {
      vec3 r = 2.0 * ndl * n - l;
      float rv = dot(r, view);
      if (rv > 0.0) {
        float s = pow(rv, max(u_SpecularPow * (1.0 + u_SpecularGloss), 1.0));
        specular += min(s * u_SpecularAmount, 1.0) * gl_LightSource[i].specular.rgb * k;
      }
    }
    float d = pow(abs(ndl), exponent);
    if (ndl < 0.0) behind += d * colour; else diffuse += d * colour;
  }
  vec3 ambient = vec3(0.0);
  if (u_AmbientFlag > 0) ambient = (u_AmbientSceneColor + u_AmbientAddColor) * u_AmbientFilterColor;
  vec3 lit = max(ambient, diffuse * u_DiffuseMul);
  vec3 y = lit * base;
  if (u_SpecularFlag == 2) y += specular * u_SpecularColor * base;
  else if (u_SpecularFlag == 1) y += specular * u_SpecularColor;
  if (u_TransmissionFlag > 0) {
    float o = 1.0;
    if (u_TransmissionFlag == 2)
      o = pow(1.0 - abs(dot(n, view)), u_TransmissionEdgeDropoff) * u_TransmissionEdgeAmount + (1.0 - u_TransmissionEdgeAmount);
    y += o * u_TransmissionColor * behind * base;
  }
  if (u_LuminanceFlag == 3) y += u_LuminanceColor * base;
  else if (u_LuminanceFlag > 0) y += u_LuminanceColor;
  if (u_TextureShaded == 0 && cover >= 1.0) y = base;
  y = min(y, vec3(1.0));
  if (u_FogMode > 0) {
    float f = clamp((v_FogDepth - u_FogDensityMin) / max(u_FogDensityMax - u_FogDensityMin, 0.00001), 0.0, 1.0);
    y = mix(y, gl_Fog.color.rgb, f);
  }
  gl_FragColor = vec4(y, gl_Color.a * u_Opacity);
}
