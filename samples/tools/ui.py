# The sample scene files are written by these scripts: python3 samples/tools/first_scene.py samples/app/FirstScene.scene
# (game_scene.py: samples/content/Scene/Game.scene; message_box.py: samples/app/Resources/MessageBox.json).
import json
class B:
    def __init__(s): s.next=1; s.objs=[]
    def id(s):
        i=s.next; s.next+=1; return i
    def obj(s,name,parent=None,rect=None,active=True,plain=False):
        t={"id":s.id(),"kind":"plain" if plain else "rect"}
        if rect: t.update(rect)
        o={"id":s.id(),"name":name,"active":active,"parent":parent["id"] if parent else None,"transform":t,"components":[]}
        s.objs.append(o); return o
    def comp(s,o,typ,fields=None):
        c={"id":s.id(),"type":typ,"enabled":True,"fields":fields or {}}
        o["components"].append(c); return c
    def dump(s,path):
        json.dump({"objects":s.objs},open(path,"w"),ensure_ascii=False,indent=1)
def ref(x): return {"$ref":x["id"]}
def tref(o): return {"$ref":o["transform"]["id"]}
def full(): return {"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0],"anchoredPosition":[0,0]}
def at(x,y,w,h,ax=0.5,ay=0.5): return {"anchorMin":[ax,ay],"anchorMax":[ax,ay],"anchoredPosition":[x,y],"sizeDelta":[w,h]}
def canvas(b,name,order,parent=None):
    c=b.obj(name,parent,full())
    b.comp(c,"Engine.UI.Canvas",{"referenceResolution":[1280,720],"matchWidthOrHeight":0.5,"sortingOrder":order,"overrideSorting":parent is not None})
    return c
def image(b,o,color): return b.comp(o,"Engine.UI.Image",{"color":color})
def text(b,parent,name,s,size=28,color=(1,1,1,1),rect=None,align=4,active=True):
    o=b.obj(name,parent,rect or full(),active=active)
    return o,b.comp(o,"Engine.UI.Text",{"text":s,"fontSize":size,"color":list(color),"alignment":align,"horizontalOverflow":0})
def button(b,parent,name,label,rect,color=(0.16,0.55,0.95,1),calls=None,size=28,textColor=(1,1,1,1)):
    o=b.obj(name,parent,rect)
    img=image(b,o,list(color))
    btn=b.comp(o,"Engine.UI.Button",{"targetGraphic":ref(img),"onClick":calls or []})
    text(b,o,"Text",label,size,textColor)
    return o,btn
